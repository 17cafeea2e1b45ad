# Installs the Microsoft Edge WebView2 Runtime for the current user, as the installer asks when it
# finds none: downloads Microsoft's Evergreen bootstrapper over HTTPS into this script's own folder
# (the installer's private temporary folder), runs it only when its Authenticode signature is valid
# and was made by Microsoft Corporation, and waits for it. Run without elevation, the bootstrapper
# installs the runtime for the current user.
#
# Takes no arguments, so nothing from outside reaches a command. Prints one line saying what it did
# or what failed. Exit codes: 0 installed; 10 the download failed; 11 the signature is not valid;
# 12 the signature is not Microsoft's; 13 the bootstrapper failed.

$ErrorActionPreference = 'Stop'
# The progress display slows a download down many times over, and nobody sees it here.
$ProgressPreference = 'SilentlyContinue'

$source = 'https://go.microsoft.com/fwlink/p/?LinkId=2124703'
$bootstrapper = Join-Path $PSScriptRoot 'MicrosoftEdgeWebview2Setup.exe'

try {
    # Windows PowerShell 5.1 on an older Windows 10 may not offer TLS 1.2 by itself.
    [Net.ServicePointManager]::SecurityProtocol = [Net.ServicePointManager]::SecurityProtocol -bor
        [Net.SecurityProtocolType]::Tls12
    $response = Invoke-WebRequest -Uri $source -OutFile $bootstrapper -UseBasicParsing -PassThru
    $final = $response.BaseResponse.ResponseUri
    if ($final -and $final.Scheme -ne 'https') {
        throw "the download was redirected away from HTTPS, to $final"
    }
} catch {
    Write-Output "The download of the WebView2 Runtime's installer failed: $($_.Exception.Message)"
    exit 10
}

$signature = Get-AuthenticodeSignature -LiteralPath $bootstrapper
if ($signature.Status -ne 'Valid') {
    Remove-Item -LiteralPath $bootstrapper -Force
    Write-Output "The WebView2 Runtime's installer was not run: its signature is $($signature.Status)."
    exit 11
}
$signer = $signature.SignerCertificate.GetNameInfo(
    [Security.Cryptography.X509Certificates.X509NameType]::SimpleName, $false)
if ($signer -cne 'Microsoft Corporation') {
    Remove-Item -LiteralPath $bootstrapper -Force
    Write-Output "The WebView2 Runtime's installer was not run: it is signed by '$signer', not Microsoft Corporation."
    exit 12
}

# Not Start-Process -Wait: it waits for every descendant too, and the runtime's updater that the
# bootstrapper starts may stay.
try {
    $run = [Diagnostics.Process]::Start($bootstrapper, '/silent /install')
    $run.WaitForExit()
} catch {
    Write-Output "The WebView2 Runtime's installer could not be started: $($_.Exception.Message)"
    exit 13
}
if ($run.ExitCode -ne 0) {
    Write-Output "The WebView2 Runtime's installer failed with exit code $($run.ExitCode)."
    exit 13
}
Write-Output 'The Microsoft Edge WebView2 Runtime is installed.'
exit 0

; The NimbraDock installer: for the current user only, no administrator rights. It installs the
; program into the user's programs folder (or the folder given with /D=), adds a Start-menu
; shortcut and an uninstaller registered under the user's installed programs. /S runs it without
; a window, which is how the updater runs a verified release.
;
; The dock needs the Microsoft Edge WebView2 Runtime. Once its files are in place, an interactive
; install looks for the runtime and, when it is missing, offers to get it from Microsoft or to open
; Microsoft's WebView2 page; the dock stays installed whatever happens there. /S never asks.
;
; Defines from the build (packaging/windows/CMakeLists.txt): VERSION, VERSION_QUAD, OUTFILE,
; FILES (an include file of the program's files), UNFILES (their removal), ICON (optional).

; A 64-bit installer, like the program it installs (and Windows on x64 runs nothing else of ours).
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!define PRODUCT "NimbraDock"
!define PROGRAM "nimbradock.exe"
!define UNINSTALLER "Uninstall ${PRODUCT}.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

!include LogicLib.nsh
!include "webview2_runtime.nsh"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
!ifdef ICON
Icon "${ICON}"
UninstallIcon "${ICON}"
!endif
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION_QUAD}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "LegalCopyright" "${PRODUCT}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; A program file of a running dock cannot be overwritten, but it can be renamed: the old file
; is moved aside (and removed by the next install or the uninstaller once nothing runs it), so the
; running dock goes on until it restarts into the new file.
!macro InstallProgramFile NAME SOURCE
  Delete "$INSTDIR\${NAME}.old"
  IfFileExists "$INSTDIR\${NAME}" 0 +2
    Rename "$INSTDIR\${NAME}" "$INSTDIR\${NAME}.old"
  File "/oname=${NAME}" "${SOURCE}"
  Delete "$INSTDIR\${NAME}.old"
!macroend

!macro RemoveProgramFile NAME
  Delete "$INSTDIR\${NAME}"
  Delete "$INSTDIR\${NAME}.old"
!macroend

Section "Install"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Last, so that the dock is installed whatever happens here.
Section "-WebView2 Runtime"
  ${IfNot} ${Silent}
    Call OfferWebView2Runtime
  ${EndIf}
SectionEnd

; Downloads, checks and runs Microsoft's bootstrapper (get_webview2_runtime.ps1, with Windows
; PowerShell from the system folder). Pushes "" when the runtime is there afterwards, otherwise
; what went wrong.
Function InstallWebView2Runtime
  Push $0
  Push $1
  InitPluginsDir
  File "/oname=$PLUGINSDIR\get_webview2_runtime.ps1" "get_webview2_runtime.ps1"
  DetailPrint "Downloading the Microsoft Edge WebView2 Runtime from Microsoft..."
  nsExec::ExecToStack '"$SYSDIR\WindowsPowerShell\v1.0\powershell.exe" -NoLogo -NoProfile -NonInteractive -ExecutionPolicy Bypass -File "$PLUGINSDIR\get_webview2_runtime.ps1"'
  Pop $0 ; the exit code, or "error" when PowerShell could not be started
  Pop $1 ; what it printed
  ${If} $0 == "error"
    StrCpy $1 "Windows PowerShell could not be started."
  ${ElseIf} $0 == 0
    Call FindWebView2Runtime
    Pop $0
    ${If} $0 == ""
      StrCpy $1 "The WebView2 Runtime's installer finished, but the runtime is still not found."
    ${Else}
      DetailPrint "Microsoft Edge WebView2 Runtime $0 installed."
      StrCpy $1 ""
    ${EndIf}
  ${ElseIf} $1 == ""
    StrCpy $1 "The WebView2 Runtime's installer could not be fetched or run (code $0)."
  ${EndIf}
  Exch $1
  Exch
  Pop $0
FunctionEnd

; Says that the runtime is missing and offers to install it; when the user declines or that fails,
; offers Microsoft's page instead.
Function OfferWebView2Runtime
  Push $0
  Call FindWebView2Runtime
  Pop $0
  ${If} $0 != ""
    DetailPrint "Microsoft Edge WebView2 Runtime $0 found."
    Goto done
  ${EndIf}
  DetailPrint "The Microsoft Edge WebView2 Runtime was not found."
  MessageBox MB_YESNO|MB_ICONEXCLAMATION "${PRODUCT} is installed, but ${WEBVIEW2_MISSING}.$\r$\n$\r$\n${WEBVIEW2_NEEDED}$\r$\n$\r$\nDownload it from Microsoft and install it now?" IDNO offer_page
  Call InstallWebView2Runtime
  Pop $0
  StrCmp $0 "" done
  MessageBox MB_OK|MB_ICONEXCLAMATION "$0"
offer_page:
  MessageBox MB_YESNO|MB_ICONQUESTION "Open Microsoft's WebView2 page to download the Microsoft Edge WebView2 Runtime yourself?$\r$\n$\r$\n${WEBVIEW2_PAGE}" IDNO done
  ExecShell "open" "${WEBVIEW2_PAGE}"
done:
  Pop $0
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  !include "${UNFILES}"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
SectionEnd

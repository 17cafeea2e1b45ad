; A test program built from the installer's own detection of the WebView2 runtime
; (packaging/windows/webview2_runtime.nsh, passed in as RUNTIME_NSH): it looks for the runtime the
; way the installer does and writes what it found, with the words the installer uses, to the file
; named by /REPORT=, then exits with 0 when the runtime is there and 1 when it is not (2: no /REPORT=, 3: the
; report cannot be written).
;
;   webview2_detection.exe /REPORT=C:\path\report.txt
;
; The report's lines: "present VERSION" or "missing"; the missing-runtime sentence; the sentence
; saying what the dock needs; Microsoft's WebView2 page.

Target amd64-unicode
RequestExecutionLevel user
SilentInstall silent
Name "WebView2 runtime detection"
OutFile "${OUTFILE}"

!include FileFunc.nsh
!include LogicLib.nsh
!include "${RUNTIME_NSH}"

Section
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/REPORT=" $R1
  ${If} ${Errors}
  ${OrIf} $R1 == ""
    SetErrorLevel 2
    Quit
  ${EndIf}
  Call FindWebView2Runtime
  Pop $R2
  ClearErrors
  FileOpen $R3 $R1 w
  ${If} ${Errors}
    SetErrorLevel 3
    Quit
  ${EndIf}
  ${If} $R2 == ""
    FileWrite $R3 "missing$\r$\n"
    SetErrorLevel 1
  ${Else}
    FileWrite $R3 "present $R2$\r$\n"
    SetErrorLevel 0
  ${EndIf}
  FileWrite $R3 "${WEBVIEW2_MISSING}$\r$\n${WEBVIEW2_NEEDED}$\r$\n${WEBVIEW2_PAGE}$\r$\n"
  FileClose $R3
SectionEnd

; The Microsoft Edge WebView2 Runtime, which the dock's window needs: how the installer finds it
; and the words it uses when it is missing. The dock says the same when it cannot start without it
; (src/shell/win32/webview2_loader.h and startup.cpp); the Wine tests compare the two.
;
;   Call FindWebView2Runtime
;   Pop $0          ; the runtime's version, or "" when it is not installed
;
; WebView2's documentation: a runtime is installed when the "pv" value of its EdgeUpdate client key
; exists and is neither empty nor "0.0.0.0", per machine in either registry view (WOW6432Node holds
; it on 64-bit Windows) or per user.

!ifndef NIMBRADOCK_WEBVIEW2_RUNTIME_NSH
!define NIMBRADOCK_WEBVIEW2_RUNTIME_NSH

!include LogicLib.nsh

!define WEBVIEW2_CLIENT_KEY "Software\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"

!define WEBVIEW2_MISSING "the Microsoft Edge WebView2 Runtime is not installed"
!define WEBVIEW2_NEEDED "NimbraDock needs the Microsoft Edge WebView2 Runtime, which Microsoft gives for free."
!define WEBVIEW2_PAGE "https://developer.microsoft.com/microsoft-edge/webview2/"

; $1 keeps the first version found; $0 is read into.
!macro _WebView2TakeVersion ROOT
  ${If} $1 == ""
    ReadRegStr $0 ${ROOT} "${WEBVIEW2_CLIENT_KEY}" "pv"
    ${If} $0 != ""
    ${AndIf} $0 != "0.0.0.0"
      StrCpy $1 $0
    ${EndIf}
  ${EndIf}
!macroend

Function FindWebView2Runtime
  Push $0
  Push $1
  StrCpy $1 ""
  SetRegView 32
  !insertmacro _WebView2TakeVersion HKLM
  SetRegView 64
  !insertmacro _WebView2TakeVersion HKLM
  ; The installer reads no other view: it goes back to its own.
  SetRegView default
  !insertmacro _WebView2TakeVersion HKCU
  ; The stack holds $0 and $1 as they were; it ends with only the version on it.
  Exch $1
  Exch
  Pop $0
FunctionEnd

!endif

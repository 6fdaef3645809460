; The setup program of the Windows programs, built by scripts/package-windows.sh with NSIS:
;   makensis -DVERSION=1.0.1 -DSTAGE=<folder of the files> -DOUTFILE=<setup.exe>
;            [-DSIGN=<command run on the setup program and its uninstaller>] tracer-utility.nsi
;
; Installs for the user who runs it (no administrator rights) into
; %LOCALAPPDATA%\Programs\VANTO Tracer Utility, or with /AllUsers (as administrator) for every
; user into Program Files. /S installs silently, /D=<folder> (last on the command line) names
; the folder. The uninstaller (Uninstall.exe, /S for silent) removes the programs, the Start-menu
; entries and the "Apps" entry; the users' settings, log and record stay.
;
; The programs know they are installed by the file Installed.txt that this program writes beside
; them (their own folder then holds no settings and gets no logs); the unpacked zip has none.

Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include nsDialogs.nsh

!define PRODUCT "VANTO Tracer Utility"
!define PUBLISHER "Halvorn"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\tracer-utility"
!define MARK "Installed.txt"
!define MENU "$SMPROGRAMS\${PRODUCT}"
; What Windows answers when a program needs the administrator's rights (ERROR_ELEVATION_REQUIRED).
!define NEEDS_ADMINISTRATOR 740

!ifdef SIGN
  !finalize '"${SIGN}" "%1"'
  !uninstfinalize '"${SIGN}" "%1"'
!endif

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PUBLISHER} ${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "VANTO Tracer Firmware Upgrade Utility"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright 2026 ${PUBLISHER}"
VIAddVersionKey /LANG=1033 "OriginalFilename" "tracer-utility-${VERSION}-win64-setup.exe"

!define MUI_ICON "${STAGE}\tracer-utility.ico"
!define MUI_UNICON "${STAGE}\tracer-utility.ico"
!define MUI_ABORTWARNING

Var AllUsers      ; 1: for every user of the computer, into Program Files
Var GivenFolder   ; the folder given with /D, if any
Var ModeCurrent   ; the radio buttons of the mode page
Var ModeAll

!insertmacro MUI_PAGE_WELCOME
Page custom ModePage ModePageLeave
!insertmacro MUI_PAGE_DIRECTORY
Page custom DriverPage
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\tracer-utility.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start the ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "The programs and their Start-menu entries will be removed. \
Your settings (%APPDATA%\tracer-utility), the error log and the service record \
(%LOCALAPPDATA%\tracer-utility) stay; delete those folders yourself when they are no longer needed."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; ---- Who installs, and where --------------------------------------------------------------

!macro IsAdministrator result
  UserInfo::GetAccountType
  Pop ${result}
!macroend

; The shell's folders of the chosen mode, and the install folder: the one given with /D, else
; that of an installation there already is (an upgrade goes where the older version is), else
; the mode's own.
Function ApplyMode
  ${If} $AllUsers == 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  ${If} $GivenFolder != ""
    StrCpy $INSTDIR $GivenFolder
    Return
  ${EndIf}
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${ElseIf} $AllUsers == 1
    StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
  ${Else}
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${PRODUCT}"
  ${EndIf}
FunctionEnd

Function .onInit
  StrCpy $GivenFolder $INSTDIR
  StrCpy $AllUsers 0
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
  ${EndIf}
  ${If} $AllUsers == 1
    !insertmacro IsAdministrator $R1
    ${If} $R1 != "Admin"
      MessageBox MB_ICONSTOP "Installing for all users needs administrator rights: start the setup \
program with $\"Run as administrator$\"." /SD IDOK
      SetErrorLevel ${NEEDS_ADMINISTRATOR}
      Quit
    ${EndIf}
  ${EndIf}
  Call ApplyMode
FunctionEnd

Function ModePage
  !insertmacro MUI_HEADER_TEXT "Installation for" "Install the utility for you alone or for every user of this computer."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 24u "Installed for you alone it needs no administrator rights; \
each user keeps his own settings, error log and service record in his own folders."
  Pop $0
  ${NSD_CreateRadioButton} 10u 32u 100% 12u "&Only for me"
  Pop $ModeCurrent
  ${NSD_CreateRadioButton} 10u 48u 100% 12u "For &all users of this computer (needs administrator rights)"
  Pop $ModeAll
  ${If} $AllUsers == 1
    ${NSD_Check} $ModeAll
  ${Else}
    ${NSD_Check} $ModeCurrent
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $ModeAll $0
  ${If} $0 == ${BST_CHECKED}
    !insertmacro IsAdministrator $R1
    ${If} $R1 != "Admin"
      MessageBox MB_ICONEXCLAMATION "Installing for all users needs administrator rights: start \
the setup program again with $\"Run as administrator$\", or install it only for you."
      Abort
    ${EndIf}
    StrCpy $AllUsers 1
  ${Else}
    StrCpy $AllUsers 0
  ${EndIf}
  Call ApplyMode
FunctionEnd

; ---- The cradle's driver ------------------------------------------------------------------

; A page of its own, shown only when the chip maker's D2XX driver is missing.
Function DriverPage
  ${If} ${FileExists} "$SYSDIR\FTD2XX.DLL"
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "The cradle's USB driver is missing" "The utility needs it to reach the interface cradle."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 100% "The utility reaches the interface cradle through the USB \
driver of the cradle's chip maker (its D2XX driver, FTD2XX.DLL in the Windows system folder), and \
it is not installed on this computer.$\r$\n$\r$\n\
To install it: download the chip maker's D2XX driver package for Windows (its setup program) and \
run it as administrator, then plug the cradle in.$\r$\n$\r$\n\
To check it: open the Device Manager (right-click the Start button, Device Manager) with the \
cradle plugged in. The cradle is listed under $\"Universal Serial Bus controllers$\" as a USB \
serial converter without a yellow warning sign; when it shows a warning sign or is listed under \
$\"Other devices$\", the driver is missing.$\r$\n$\r$\n\
The utility can be installed now and the driver later: press $\"Refresh USB$\" in the utility \
once the driver is there. The demo needs no driver."
  Pop $0
  nsDialogs::Show
FunctionEnd

; ---- Installing ---------------------------------------------------------------------------

Section "Programs"
  SetOutPath "$INSTDIR"
  File "${STAGE}\tracer-utility.exe"
  File "${STAGE}\tracer-demo.exe"
  File "${STAGE}\tracer-cli.exe"
  File "${STAGE}\tracer-utility.ico"
  File "${STAGE}\README-Windows.txt"
  File "${STAGE}\Interface.ini.sample"

  ; The mark that makes the programs keep their files in the users' folders.
  FileOpen $0 "$INSTDIR\${MARK}" w
  FileWrite $0 "; Written by the setup program. The programs in this folder are installed: they$\r$\n"
  FileWrite $0 "; read Interface.ini and Battery.ini from %APPDATA%\tracer-utility (else$\r$\n"
  FileWrite $0 "; %PROGRAMDATA%\tracer-utility) and write ErrLog.txt and ServiceRecord.csv to$\r$\n"
  FileWrite $0 "; %LOCALAPPDATA%\tracer-utility.$\r$\n"
  FileClose $0
  WriteINIStr "$INSTDIR\${MARK}" "Installed" "Version" "${VERSION}"
  ${If} $AllUsers == 1
    WriteINIStr "$INSTDIR\${MARK}" "Installed" "For" "AllUsers"
  ${Else}
    WriteINIStr "$INSTDIR\${MARK}" "Installed" "For" "CurrentUser"
  ${EndIf}

  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateDirectory "${MENU}"
  CreateShortCut "${MENU}\${PRODUCT}.lnk" "$INSTDIR\tracer-utility.exe" "" "$INSTDIR\tracer-utility.exe" 0
  CreateShortCut "${MENU}\${PRODUCT} (demo).lnk" "$INSTDIR\tracer-demo.exe" "" "$INSTDIR\tracer-demo.exe" 0

  ; The entry under "Apps" (and "Programs and Features").
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tracer-utility.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$0"

  ${IfNot} ${FileExists} "$SYSDIR\FTD2XX.DLL"
    DetailPrint "The cradle's USB driver (FTD2XX.DLL) is missing: see README-Windows.txt."
  ${EndIf}
SectionEnd

; ---- Uninstalling -------------------------------------------------------------------------

Function un.onInit
  ReadINIStr $AllUsers "$INSTDIR\${MARK}" "Installed" "For"
  ${If} $AllUsers == "AllUsers"
    StrCpy $AllUsers 1
    !insertmacro IsAdministrator $R1
    ${If} $R1 != "Admin"
      MessageBox MB_ICONSTOP "This installation is for all users: removing it needs \
administrator rights." /SD IDOK
      SetErrorLevel ${NEEDS_ADMINISTRATOR}
      Quit
    ${EndIf}
    SetShellVarContext all
  ${Else}
    StrCpy $AllUsers 0
    SetShellVarContext current
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Delete "$INSTDIR\tracer-utility.exe"
  Delete "$INSTDIR\tracer-demo.exe"
  Delete "$INSTDIR\tracer-cli.exe"
  Delete "$INSTDIR\tracer-utility.ico"
  Delete "$INSTDIR\README-Windows.txt"
  Delete "$INSTDIR\Interface.ini.sample"
  Delete "$INSTDIR\${MARK}"
  Delete "$INSTDIR\Uninstall.exe"
  SetOutPath "$TEMP"  ; a folder that is a program's current folder cannot be removed
  RMDir "$INSTDIR"

  Delete "${MENU}\${PRODUCT}.lnk"
  Delete "${MENU}\${PRODUCT} (demo).lnk"
  RMDir "${MENU}"

  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  DetailPrint "Kept: the settings in %APPDATA%\tracer-utility, the error log and the service \
record in %LOCALAPPDATA%\tracer-utility."
SectionEnd

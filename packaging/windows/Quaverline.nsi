; The Windows installer: the VST3 bundles into the system's common VST3 folder,
; the VST 2.4 DLLs into a folder the user chooses (remembered for upgrades),
; the README, changelog and licence into the program folder, and an
; uninstaller that removes exactly those files. make-windows passes VERSION,
; STAGING (the files, laid out as `cmake --install` lays them), LICENSE_PAGE,
; the generated file lists INSTALL_LIST and UNINSTALL_LIST, and OUTFILE.
;
; Silent use: Setup.exe /S [/VST2DIR=folder] [/D=program folder];
; Uninstall.exe /S.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Quaverline"
!define PUBLISHER "Kyvo"
!define SETTINGS_KEY "Software\Kyvo\Quaverline"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quaverline"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${SETTINGS_KEY}" "InstallDir"
RequestExecutionLevel admin
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "GPL-3.0-or-later"

; Where the VST 2.4 DLLs go.
Var Vst2Dir

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${LICENSE_PAGE}"
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_HEADER_TEXT "VST 2.4 plug-in folder"
!define MUI_PAGE_HEADER_SUBTEXT "Choose the folder your host scans for VST 2.4 plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_TOP "The VST 2.4 plug-ins (quaverline_win_64.dll and quaverline_sync_win_64.dll) go into this folder. The VST3 plug-ins go into the system's VST3 folder, $COMMONFILES64\VST3, where every VST3 host looks."
!define MUI_DIRECTORYPAGE_VARIABLE $Vst2Dir
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetRegView 64
    ; The folder of the last install, then the usual default.
    ReadRegStr $Vst2Dir HKLM "${SETTINGS_KEY}" "Vst2Dir"
    StrCmp $Vst2Dir "" 0 +2
        StrCpy $Vst2Dir "$PROGRAMFILES64\VSTPlugins"
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/VST2DIR=" $R1
    IfErrors +2 0
        StrCpy $Vst2Dir $R1
FunctionEnd

Section "Install"
    SetRegView 64
    !include "${INSTALL_LIST}"

    WriteUninstaller "$INSTDIR\Uninstall.exe"
    WriteRegStr HKLM "${SETTINGS_KEY}" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${SETTINGS_KEY}" "Vst2Dir" "$Vst2Dir"
    WriteRegStr HKLM "${SETTINGS_KEY}" "Version" "${VERSION}"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; Removes the files the install put in place, each by name, and then each
; folder only if it is empty: a file the user put beside them stays, and so
; does the folder that holds it.
Section "Uninstall"
    SetRegView 64
    ReadRegStr $Vst2Dir HKLM "${SETTINGS_KEY}" "Vst2Dir"
    !include "${UNINSTALL_LIST}"

    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "${SETTINGS_KEY}"
    DeleteRegKey /ifempty HKLM "Software\Kyvo"
SectionEnd

// Resource ids of the installer: the string table, the two dialog templates
// with their controls, the link cursor and the program icon. Quarnel.rc uses
// them, and so do the installer's sources; the POSIX tables are generated
// from the same two files.
//
// Only "#define NAME number" lines: the table generator reads this file too.
#pragma once

// Dialog templates.
#define IDD_SETUP 101
#define IDD_INIT 137

// Controls of the setup dialog (IDD_SETUP).
#define IDC_TARGET_LIST 1000
#define IDC_GUIDE 1001
#define IDC_PROGRESS 1002
#define IDC_STATUS 1004
#define IDC_EXPLANATION 1009
#define IDC_SUPPORT_LINK 1010
// The selected row's reason, below the list.
#define IDC_ROW_REASON 1018
// Who signed the package, below the explanation.
#define IDC_SIGNER 1019

// Controls of the progress dialog (IDD_INIT).
#define IDC_INIT_PROGRESS 1014
#define IDC_INIT_STATUS 1017

// The pointing hand of the support link, hot spot at the top-left corner.
#define IDC_POINTING_HAND 103
// The program's file icon.
#define IDI_PROGRAM 138

// String table. The IDS_KEY_... strings are not shown: they are the names of
// the language-dependent keys of Install.INI and Extend.INI ("_en" / "_ja").
#define IDS_MESSAGE_CAPTION 103
#define IDS_DESTINATION_OF_SOFTWARE 104
#define IDS_SPECIFY_DESTINATION 105
#define IDS_ILLEGAL_PATH 106
#define IDS_OVERWRITE_FILE 107
#define IDS_WINDOW_TITLE 108
#define IDS_NO_DESTINATION_EXIT 109
#define IDS_COLUMN_SOFTWARE 110
#define IDS_COLUMN_DESTINATION 111
#define IDS_STATUS_INSTALLING 112
#define IDS_INSTALL_ABORTED 113
#define IDS_COLUMN_STATUS 114
#define IDS_OFF_SUBJECT 115
#define IDS_KEY_APP_NAME 116
#define IDS_NOT_INSTALLED 117
#define IDS_INSTALL_COMPLETED 118
#define IDS_GUIDE_SELECT 119
#define IDS_OVERWRITE_FOLDER 120
#define IDS_STATUS_UPDATING_DRIVERS 121
#define IDS_ABORT_QUESTION 122
#define IDS_SUMMARY_SUCCESS 123
#define IDS_CLOSE 124
#define IDS_CANCEL 125
#define IDS_SUMMARY_ERROR 126
#define IDS_INSTALL_FAILED 127
#define IDS_DRIVER_UPDATE_FAILED 128
#define IDS_KEY_MAKER 129
#define IDS_KEY_PROTOCOL 130
#define IDS_EXPLANATION_FIRST_LINE 131
#define IDS_SUPPORT_URL 132
#define IDS_SUPPORT_TOOLTIP 133
#define IDS_ALREADY_RUNNING 134
#define IDS_VERSION_NOT_SUPPORTED 135
#define IDS_KEY_SEARCH_STRING 136
#define IDS_KEY_EXCLUDE_STRING 137
#define IDS_KEY_URL 138
#define IDS_ACQUIRING_CONFIGURATION 139
#define IDS_KEY_TOOLTIP_TITLE 140
#define IDS_MANUAL_NOT_INSTALLED 141
#define IDS_KEY_EXPLANATION 142
#define IDS_NO_TARGET_FOUND 143
// The package's signature.
#define IDS_SIGNATURE_FAILS 340
// The dialog's line about the package's signer, and its "not signed".
#define IDS_PACKAGE_SIGNER 341
#define IDS_NOT_SIGNED 342
#define IDS_SETTINGS_UNREADABLE 343

// The Status of a copy that is not installed again: a copy before it in the
// same run has its install folder.
#define IDS_STATUS_SAME_FOLDER 910
// A row that kept newer files, one that kept newer folders (so the package's
// driver is not there), and the summary of a run that kept any.
#define IDS_COMPLETED_FILES_KEPT 160
#define IDS_DRIVER_NOT_INSTALLED_KEPT 161
#define IDS_SUMMARY_KEPT 162
// Why a row failed (its tip), and the run log's file in the summary.
#define IDS_ROW_REASON 163
#define IDS_SUMMARY_LOG 164

// The buttons of the terminal side's message boxes; Windows draws its own
// boxes with the system's texts. The program names them to the platform at
// start-up (ProgramResources.cpp).
#define IDS_TERMINAL_YES 901
#define IDS_TERMINAL_NO 902
#define IDS_TERMINAL_OK 903
// The keys at the foot of a terminal dialog.
#define IDS_TERMINAL_KEYS 904

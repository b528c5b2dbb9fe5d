/* Numbers of the program's resources, shared by the resource script and the code. */
#ifndef TOBRIN_RESOURCE_H
#define TOBRIN_RESOURCE_H

#define IDI_FREE_BONUS 101
#define IDI_FREE_BONUS_ALT 103

#define IDS_BONUS_SECTION 200
#define IDS_BONUS_KEY 201
#define IDS_BONUS_FILE 202
#define IDS_MISSING_CAPTION 300
#define IDS_MISSING_TEXT 301

#endif

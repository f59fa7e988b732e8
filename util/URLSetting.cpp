/*
 * Clears the static strings and tables in place, so references from the getters then read none.
 */
#include "util/URLSetting.h"

void URLSetting::Reset() {
    for (Text* t : {&reportErrorUrl_, &loginUrl_, &appDownloadUrl_, &serverResourceUrl_, &serverAppVersion_,
                    &serverResVersion_, &serverMaintaince_}) {
        t->reset();
    }
    UpdateTextConfig.clear();
    LanTypeConfig.clear();
}

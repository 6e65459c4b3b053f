# The include layering check: a file under a floor, its one line, and the offence reported (nothing when the
# check passes).
set(cases
  "features/log/view/page.cpp|#include \"app/shell/page_factory.h\"|#include \"app/shell/page_factory.h\""
  "features/log/view/page.h|  #  include <app/router/router.h>|#  include <app/router/router.h>"
  "ui/list_tile.h|#include \"features/common/view/x.h\"|#include \"features/common/view/x.h\""
  "ui/theme/icons.cpp|#include \"app/shell/app.h\"|#include \"app/shell/app.h\""
  "features/log/view/page.cpp|#include \"ui/theme/icons.h\"|"
  "features/log/view/page.cpp|// drawn like \"app/shell/app.h\" draws it|"
  "ui/title_page.cpp|#include \"core/localization/locale_preferences.h\"|"
  "app/feature_composition.cpp|#include \"features/log/view/page.h\"|"
)

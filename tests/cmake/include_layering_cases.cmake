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
  "features/settings/data/options.cpp|#include \"features/route_rules/notifier/rules.h\"|#include \"features/route_rules/notifier/rules.h\""
  "features/connection/data/repository.cpp|#include \"features/connection/notifier/connection.h\"|#include \"features/connection/notifier/connection.h\""
  "features/profile/model/entity.h|#include \"features/common/view/tile.h\"|#include \"features/common/view/tile.h\""
  "features/profile/model/sub/list.h|#  include <features/profile/notifier/active.h>|#  include <features/profile/notifier/active.h>"
  "features/log/notifier/logs.cpp|#include \"features/common/view/menu.h\"|#include \"features/common/view/menu.h\""
  "features/connection/data/repository.cpp|#include \"features/profile/data/profiles.h\"|"
  "features/profile/model/entity.cpp|#include \"features/profile/data/parser.h\"|"
  "features/log/data/repository.cpp|#include \"features/log/data/notifier_queue.h\"|"
  "features/profile/notifier/actions.cpp|#include \"features/connection/notifier/connection.h\"|"
  "features/home/view/page.cpp|#include \"features/proxy/view/footer.h\"|"
)

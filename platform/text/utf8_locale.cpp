/*
 * Installs a thread locale on construction and restores the old one on destruction, so both must
 * run on the same thread.
 */
#include "platform/text/utf8_locale.h"

#include <locale.h>

namespace korvanex {

Utf8LocaleScope::Utf8LocaleScope() {
    // Without a base locale, categories other than LC_CTYPE come from the plain C locale.
    const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (utf8) {
        m_utf8 = utf8;
        m_previous = ::uselocale(utf8);
    }
}

Utf8LocaleScope::~Utf8LocaleScope() {
    if (m_utf8) {
        ::uselocale(static_cast<locale_t>(m_previous));
        ::freelocale(static_cast<locale_t>(m_utf8));
    }
}

}  // namespace korvanex

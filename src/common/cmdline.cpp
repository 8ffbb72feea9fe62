#include "common/cmdline.h"

#include "common/utils.h"

TCmdParams CmdParams;

namespace {

// Applies one option of the shape "/X:v" (already trimmed, length >= 4);
// false when it has no effect.
bool ApplyOption(const ustring& opt, TCmdParams& params) {
  const char16_t letter = opt[1];
  ustring value;
  if (opt.size() == 4) {
    value = opt.substr(3, 1);
  } else if (opt[3] == u'"' && opt.back() == u'"') {
    value = opt.substr(4, opt.size() - 5);
  } else {
    value = opt.substr(3);
  }
  const char16_t upper = (letter >= u'a' && letter <= u'z') ? static_cast<char16_t>(letter - 32) : letter;
  // Texts: taken whatever their length. U is recognised and skipped.
  if (upper == u'P') {
    params.cpDirGiv = true;
    params.cpInsDir = value;
    return true;
  }
  if (upper == u'R') {
    params.cpLogGiv = true;
    params.cpLogFil = value;
    return true;
  }
  if (upper == u'U') return true;
  if (value.size() != 1) return false;
  std::int64_t number = 0;
  if (!TextToInt64(value, number)) number = -1;
  // A switch's value other than 1 turns it off (that is its effect); a
  // language other than 0 or 1 has none.
  switch (upper) {
    case u'S': params.cpModSil = number == 1; return true;
    case u'E': params.cpEulAgr = number == 1; return true;
    case u'I': params.cpDskIco = number == 1; return true;
    case u'O': params.cpCanOvr = number == 1; return true;
    case u'L':
      if (number != 0 && number != 1) return false;
      params.cpSelLan = static_cast<TSuLang>(number);
      params.cpLanGiv = true;
      return true;
    default: return false;
  }
}

}  // namespace

TCmdParams ParseCmdLine(const ustring& text) {
  TCmdParams params;
  ustring rest = TrimControls(text);
  int i = LastCharOf(u"/", rest);
  while (i > 0) {
    const ustring opt = TrimControls(rest.substr(static_cast<std::size_t>(i - 1)));
    const bool shaped = opt.size() >= 4 && opt[0] == u'/' && opt[2] == u':';
    if (!(shaped && ApplyOption(opt, params))) params.cpIgnored.insert(params.cpIgnored.begin(), opt);
    rest = rest.substr(0, static_cast<std::size_t>(i - 1));
    i = LastCharOf(u"/", rest);
  }
  params.cpPa0Exe = TrimControls(rest);
  return params;
}

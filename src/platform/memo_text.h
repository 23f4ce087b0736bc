// The editor's text as bytes with CR LF breaks, carried losslessly through
// Qt's text document: valid UTF-8 shows as text; any other byte, a zero byte,
// a lone CR and the few characters the document would turn into breaks are
// held as private characters U+10FF00 + byte and given back as those bytes.
#pragma once

#include <QString>
#include <string>
#include <string_view>

QString MemoTextFromBytes(std::string_view bytes);
// Accepts both "\n" and the document's block separator U+2029 as a break.
std::string MemoBytesFromText(const QString& text);

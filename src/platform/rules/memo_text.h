// The editor's text as bytes with CR LF breaks, carried losslessly through
// Qt's text document: valid UTF-8 shows as text; any other byte, a zero byte,
// a lone CR and the few characters the document would show as breaks are
// held as private characters U+10FF00 + byte and given back as those bytes.
#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>
#include <vector>

QString MemoTextFromBytes(std::string_view bytes);

// The same, with every line longer than `pieceLength` UTF-16 units cut into
// pieces of about that length, after a space where one lies in the piece's
// last eighth. Each cut is a "\n" like a break; `continuations` receives the
// number of every piece that goes on the line before it (its block number
// once the text is in the document). The caller leaves those cuts out again.
// With a `groupLength` above 0, a break that ends a block shorter than that is
// a line separator U+2028 instead of a "\n": several short lines then share
// one block of the document.
QString MemoTextFromBytes(std::string_view bytes, qsizetype pieceLength, qsizetype groupLength,
                          std::vector<qsizetype>& continuations);

// Accepts "\n", the document's block separator U+2029 and the line separator
// U+2028 (which the editor shows as a break, and Shift+Enter types) as a break.
std::string MemoBytesFromText(QStringView text);
// The same, appended to `bytes`.
void AppendMemoBytes(QStringView text, std::string& bytes);

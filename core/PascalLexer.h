#pragma once

// The tokens of Object Pascal as Delphi 4 and Free Pascal's Delphi mode read them. The source is
// taken as UTF-8 bytes and every offset counts bytes, so that a run of tokens can be cut out of
// the file exactly as it was written. Comments and compiler directives are tokens too: the
// parser skips them, but a caller that hands text back keeps them.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

enum class TPasTokenKind {
    Identifier, // a word, reserved or not; "&begin" is an identifier that is never reserved
    Number,     // 12, 1.5e-3, $FF, %101, &17
    String,     // one character string: quoted pieces, #13, #$0D and ^M written without blanks
    Symbol,     // ; := .. ( ) and the other operators and punctuation marks
    Directive,  // {$...} or (*$...*)
    Comment,    // { }, (* *), or // up to the line's end (the line break not included)
    Invalid,    // a string or comment left open, or a character that begins no token
};

struct TPasToken {
    TPasTokenKind Kind = TPasTokenKind::Invalid;
    qsizetype Offset = 0; // bytes from the start of the source
    qsizetype Length = 0; // in bytes
    int Line = 1;         // 1-based; CR LF, LF and a lone CR each end a line
    int Column = 1;       // 1-based, in characters (not bytes) from the line's start
};

// Every token of source in order, comments and directives included; never fails: what begins no
// token becomes an Invalid one and the rest is read on.
std::vector<TPasToken> TokenizePascal(QByteArrayView source);

// The token's bytes.
QByteArrayView TokenText(QByteArrayView source, const TPasToken& token);

// An identifier's name, without the '&' of an escaped one.
QByteArrayView IdentifierName(QByteArrayView source, const TPasToken& token);

// Whether token is the word lowerWord (given in lower case), ignoring case. An escaped
// identifier is never a word: "&end" is a name, not the end of a block.
bool IsPascalWord(QByteArrayView source, const TPasToken& token, QByteArrayView lowerWord);

// Whether the word, in any letter case, is reserved in Delphi mode, so that it can never name
// a field or a parameter.
bool IsReservedPascalWord(QByteArrayView word);

// Why an Invalid token is one, for an error message.
QString InvalidTokenReason(QByteArrayView source, const TPasToken& token);

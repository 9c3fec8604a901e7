// Lua 5.4 syntax, for reading which names a Lua text uses. The parser is generated from this file at
// build time. Rules follow the language's reference syntax, with prefix expressions written as Lua's
// own compiler reads them: a primary expression (a name or a parenthesised expression) and any number
// of suffixes (fields, indexes, calls), so that no decision looks past the suffix at hand. Whether a
// statement's expression is a call, and whether an assignment's targets are variables, is checked
// after the parse, as Lua checks it. A call suffix is as ambiguous here as in Lua ("a = b (c)()"
// could end after "b"); the reader decides the suffix loop on the token at hand and takes the
// suffix, as Lua does.
grammar Lua;

// Long strings are made by the reader from their opening bracket (LONG_BRACKET_OPEN, below).
tokens { LONGSTRING }

chunk
    : block EOF
    ;

block
    : stat* retstat?
    ;

stat
    : ';'
    | exprstat
    | label
    | 'break'
    | 'goto' NAME
    | 'do' block 'end'
    | 'while' exp 'do' block 'end'
    | 'repeat' block 'until' exp
    | 'if' exp 'then' block ('elseif' exp 'then' block)* ('else' block)? 'end'
    | 'for' NAME '=' exp ',' exp (',' exp)? 'do' block 'end'
    | 'for' namelist 'in' explist 'do' block 'end'
    | 'function' funcname funcbody
    | 'local' 'function' NAME funcbody
    | 'local' attnamelist ('=' explist)?
    ;

// A call, or an assignment to the expressions before its '=' (each one a variable).
exprstat
    : suffixedexp ((',' suffixedexp)* '=' explist)?
    ;

// Local names with their optional attribute (<const>, <close>).
attnamelist
    : NAME attrib (',' NAME attrib)*
    ;

attrib
    : ('<' NAME '>')?
    ;

retstat
    : 'return' explist? ';'?
    ;

label
    : '::' NAME '::'
    ;

funcname
    : NAME ('.' NAME)* (':' NAME)?
    ;

namelist
    : NAME (',' NAME)*
    ;

explist
    : exp (',' exp)*
    ;

// Operators from the tightest to the loosest binding; power and concatenation bind to the right.
exp
    : 'nil'
    | 'false'
    | 'true'
    | numeral
    | literalString
    | '...'
    | functiondef
    | suffixedexp
    | tableconstructor
    | <assoc = right> exp '^' exp
    | ('not' | '#' | '-' | '~') exp
    | exp ('*' | '/' | '//' | '%') exp
    | exp ('+' | '-') exp
    | <assoc = right> exp '..' exp
    | exp ('<<' | '>>') exp
    | exp '&' exp
    | exp '~' exp
    | exp '|' exp
    | exp ('<' | '>' | '<=' | '>=' | '~=' | '==') exp
    | exp 'and' exp
    | exp 'or' exp
    ;

suffixedexp
    : primaryexp suffix*
    ;

primaryexp
    : NAME
    | '(' exp ')'
    ;

suffix
    : '.' NAME
    | '[' exp ']'
    | ':' NAME args
    | args
    ;

args
    : '(' explist? ')'
    | tableconstructor
    | literalString
    ;

functiondef
    : 'function' funcbody
    ;

funcbody
    : '(' parlist? ')' block 'end'
    ;

parlist
    : namelist (',' '...')?
    | '...'
    ;

tableconstructor
    : '{' fieldlist? '}'
    ;

fieldlist
    : field (fieldsep field)* fieldsep?
    ;

field
    : '[' exp ']' '=' exp
    | NAME '=' exp
    | exp
    ;

fieldsep
    : ','
    | ';'
    ;

numeral
    : INT
    | HEX
    | FLOAT
    | HEX_FLOAT
    ;

literalString
    : NORMALSTRING
    | CHARSTRING
    | LONGSTRING
    ;

// ---- tokens

NAME
    : [a-zA-Z_] [a-zA-Z_0-9]*
    ;

NORMALSTRING
    : '"' (EscapeSequence | ~["\\\r\n])* '"'
    ;

CHARSTRING
    : '\'' (EscapeSequence | ~['\\\r\n])* '\''
    ;

// The opening bracket of a long string ("[[", "[=[", ...) and of a long comment ("--[[", ...). The
// reader finds the closing bracket itself (the first with as many '=' signs), as Lua's lexer does:
// rules would count the signs by nesting a rule per sign, a cost that grows with the level and a
// lexer cache that grows with every level met.
LONG_BRACKET_OPEN
    : '[' '='* '['
    ;

LONG_COMMENT_OPEN
    : '--[' '='* '['
    ;

INT
    : Digit+
    ;

HEX
    : '0' [xX] HexDigit+
    ;

FLOAT
    : Digit+ '.' Digit* ExponentPart?
    | '.' Digit+ ExponentPart?
    | Digit+ ExponentPart
    ;

HEX_FLOAT
    : '0' [xX] HexDigit+ '.' HexDigit* HexExponentPart?
    | '0' [xX] '.' HexDigit+ HexExponentPart?
    | '0' [xX] HexDigit+ HexExponentPart
    ;

fragment ExponentPart
    : [eE] [+-]? Digit+
    ;

fragment HexExponentPart
    : [pP] [+-]? Digit+
    ;

fragment EscapeSequence
    : '\\' [abfnrtv"'\\]
    | '\\' 'z' [ \t\r\n\f\u000B]*
    | '\\' ('\r\n' | '\r' | '\n')
    | '\\' Digit Digit? Digit?
    | '\\' 'x' HexDigit HexDigit
    | '\\' 'u{' HexDigit+ '}'
    ;

fragment Digit
    : [0-9]
    ;

fragment HexDigit
    : [0-9a-fA-F]
    ;

// A comment that opens no long bracket (LONG_COMMENT_OPEN) runs to the end of its line.
LINE_COMMENT
    : '--' ('[' '='* | '[' '='* ~[=[\r\n] ~[\r\n]* | ~[[\r\n] ~[\r\n]*)? ('\r\n' | '\r' | '\n' | EOF) -> channel(HIDDEN)
    ;

WS
    : [ \t\r\n\f\u000B]+ -> skip
    ;

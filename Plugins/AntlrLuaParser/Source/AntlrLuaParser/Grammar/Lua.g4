// Lua 5.4 syntax, for reading which names a Lua text uses. The parser is generated from this file at
// build time. Rules follow the language's reference syntax, with prefix expressions written without
// left recursion: a variable is a head (a name, or a parenthesised expression with a suffix) and
// any number of suffixes; each suffix is an index or a field, possibly preceded by calls.
grammar Lua;

chunk
    : block EOF
    ;

block
    : stat* retstat?
    ;

stat
    : ';'
    | varlist '=' explist
    | functioncall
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

varlist
    : var (',' var)*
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
    | prefixexp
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

prefixexp
    : varOrExp nameAndArgs*
    ;

functioncall
    : varOrExp nameAndArgs+
    ;

varOrExp
    : var
    | '(' exp ')'
    ;

var
    : (NAME | '(' exp ')' varSuffix) varSuffix*
    ;

varSuffix
    : nameAndArgs* ('[' exp ']' | '.' NAME)
    ;

nameAndArgs
    : (':' NAME)? args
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

// [[...]], [=[...]=] and so on: the closing bracket has as many '=' as the opening one.
LONGSTRING
    : '[' LongBracketBody ']'
    ;

fragment LongBracketBody
    : '=' LongBracketBody '='
    | '[' .*? ']'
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

// A long comment: "--" and a long bracket.
COMMENT
    : '--' '[' LongBracketBody ']' -> channel(HIDDEN)
    ;

// Any other comment runs to the end of its line (a "--[" that opens no long bracket included).
LINE_COMMENT
    : '--' ('[' '='* | '[' '='* ~[=[\r\n] ~[\r\n]* | ~[[\r\n] ~[\r\n]*)? ('\r\n' | '\r' | '\n' | EOF) -> channel(HIDDEN)
    ;

WS
    : [ \t\r\n\f\u000B]+ -> skip
    ;

// The layouts of date texts. The parser recognises a date text and builds a flat list of nodes:
// directives of the date-reading language ("%Y", "%m", "%o", ...) and the literal characters of
// the text; their texts joined give the format that reads the text back.
header "pre_include_hpp" {
// Generated from DateTimeFormat.g by the ANTLR 2 tool; do not edit.
}

options {
    language = "Cpp";
    namespace = "VrelDateGrammar";
    namespaceStd = "std";
    namespaceAntlr = "antlr";
    genHashLines = false;
}

class DateTimeFormatParser extends Parser;
options {
    k = 10;
    buildAST = true;
    exportVocab = DateTimeFormatParser;
    defaultErrorHandler = false;
}

tokens {
    DIGIT_; SPACE_; ALPHA_; PLUS_; HYPHEN_;
    JAN_; FEB_; MAR_; APR_; MAY_; JUN_; JUL_; AUG_; SEP_; OCT_; NOV_; DEC_;
    AM_; PM_; COLON_; SLASH_; COMMA_; PERIOD_;
    YEAR_; MONTH_; DAY_; HOUR_; MIN_; SEC_; OFF_; POD_;
}

dateText
    : ( dayName ( separator )+ )?
      ( options { generateAmbigWarnings = false; }
      : isoDate
      | dayFirstDate
      | monthNameDate
      | numericDate
      )
    ;

dayName
    : ( ALPHA_ )+
    ;

separator
    : SPACE_ | HYPHEN_ | SLASH_ | COMMA_ | PERIOD_
    ;

isoDate
    : year4 separator monthDigits separator dayDigits timePart
    ;

dayFirstDate
    : dayDigits separator monthName separator anyYear timePart
    ;

numericDate
    : monthDigits separator dayDigits separator anyYear timePart
    ;

monthNameDate
    : monthName ( separator )+ dayDigits separator
      ( timeThenYear
      | yearThenTime12
      )
    ;

timeThenYear
    : clockTime separator year4
    ;

yearThenTime12
    : year4 ( separator )+ hour12 colonMark minuteDigits ampm
    ;

anyYear
    : year4
    | year2
    ;

year4!
    : DIGIT_ DIGIT_ DIGIT_ DIGIT_ { ## = #[YEAR_, "%Y"]; }
    ;

year2!
    : DIGIT_ DIGIT_ { ## = #[YEAR_, "%y"]; }
    ;

monthDigits!
    : DIGIT_ ( DIGIT_ )? { ## = #[MONTH_, "%m"]; }
    ;

monthName!
    : ( JAN_ | FEB_ | MAR_ | APR_ | MAY_ | JUN_ | JUL_ | AUG_ | SEP_ | OCT_ | NOV_ | DEC_ )
      { ## = #[MONTH_, "%o"]; }
    ;

dayDigits!
    : DIGIT_ { ## = #[DAY_, "%D"]; }
    | DIGIT_ DIGIT_ { ## = #[DAY_, "%d"]; }
    ;

timePart
    : ( separator clockTime )?
    ;

clockTime
    : hour24 colonMark minuteDigits
      ( colonMark secondDigits )?
      ( separator zoneSuffix )?
    ;

hour24!
    : DIGIT_ DIGIT_ { ## = #[HOUR_, "%H"]; }
    ;

hour12!
    : DIGIT_ { ## = #[HOUR_, "%h"]; }
    | DIGIT_ DIGIT_ { ## = #[HOUR_, "%H"]; }
    ;

minuteDigits!
    : DIGIT_ DIGIT_ { ## = #[MIN_, "%M"]; }
    ;

secondDigits!
    : DIGIT_ DIGIT_ { ## = #[SEC_, "%S"]; }
    ;

colonMark
    : COLON_
    ;

ampm
    : AM_
    | PM_! { ## = #[POD_, "%p"]; }
    ;

zoneSuffix!
    : ( ALPHA_ ALPHA_ ALPHA_ | ( PLUS_ | HYPHEN_ ) DIGIT_ DIGIT_ DIGIT_ DIGIT_ )
      { ## = #[OFF_, "%G"]; }
    ;

class DateTimeFormatLexer extends Lexer;
options {
    k = 3;
    caseSensitive = false;
    testLiterals = false;
    importVocab = DateTimeFormatParser;
    charVocabulary = '\3'..'\377';
}

DIGIT_ : '0'..'9' ;
SPACE_ : ' ' ;
ALPHA_ : 'a'..'z' ;
PLUS_ : '+' ;
HYPHEN_ : '-' ;
JAN_ : "jan" ;
FEB_ : "feb" ;
MAR_ : "mar" ;
APR_ : "apr" ;
MAY_ : "may" ;
JUN_ : "jun" ;
JUL_ : "jul" ;
AUG_ : "aug" ;
SEP_ : "sep" ;
OCT_ : "oct" ;
NOV_ : "nov" ;
DEC_ : "dec" ;
AM_ : "am" ;
PM_ : "pm" ;
COLON_ : ':' ;
SLASH_ : '/' ;
COMMA_ : ',' ;
PERIOD_ : '.' ;
YEAR_ : "$8+" ;
MONTH_ : "$7+" ;
DAY_ : "$6+" ;
HOUR_ : "$5+" ;
MIN_ : "$4+" ;
SEC_ : "$3+" ;
OFF_ : "$2+" ;
POD_ : "$1+" ;

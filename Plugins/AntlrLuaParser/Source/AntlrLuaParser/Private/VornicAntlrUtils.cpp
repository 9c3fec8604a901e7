#include "VornicAntlrUtils.h"

#include "LuaExpressionVariablesCollector.h"
#include "LuaLexer.h"
#include "LuaParser.h"
#include "Misc/LimitSetting.h"

#include <string>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogVornicAntlrUtils, Log, All);

namespace
{
	// How much of a condition is read for its names: the reading's time grows with the text (a
	// tenth of a second or more for a few hundred thousand characters), and a condition comes with
	// a scene.
	const TLimitSetting<int32> MaxLuaConditionChars(TEXT("VornicSceneLogic"), TEXT("MaxLuaConditionChars"), 65536, 1);

	// The text before the character at Start.
	std::string TextBefore(antlr4::ANTLRInputStream& Input, size_t Start)
	{
		return Start > 0 ? Input.getText(antlr4::misc::Interval(size_t(0), Start - 1)) : std::string();
	}

	// Where the first token that reaches past MaxChars characters starts (the lexer goes no further),
	// or -1 when none does.
	ptrdiff_t FindTokenPast(antlr4::ANTLRInputStream& Input, size_t MaxChars)
	{
		LuaLexer Lexer(&Input);
		for (std::unique_ptr<antlr4::Token> Token = Lexer.nextToken(); Token->getType() != antlr4::Token::EOF; Token = Lexer.nextToken())
		{
			if (Token->getStopIndex() >= MaxChars)
			{
				return static_cast<ptrdiff_t>(Token->getStartIndex());
			}
		}
		return -1;
	}

	// Lua refuses texts nested deeper than 200 levels; the parser's work grows with the square of
	// the nesting, so deeper texts are read only up to that depth.
	constexpr size_t MaxNesting = 200;

	bool IsLiteralToken(size_t Type)
	{
		switch (Type)
		{
		case LuaLexer::NAME:
		case LuaLexer::NORMALSTRING:
		case LuaLexer::CHARSTRING:
		case LuaLexer::LONGSTRING:
		case LuaLexer::INT:
		case LuaLexer::HEX:
		case LuaLexer::FLOAT:
		case LuaLexer::HEX_FLOAT:
			return false;
		default:
			return true;
		}
	}

	// The index of the first token at which the text is nested deeper than MaxNesting, or -1. Each
	// bracket and block counts a level, and so does each prefix operator and each operator that
	// binds to the right (the parser descends once for each of them).
	ptrdiff_t FindTooDeepToken(const std::vector<antlr4::Token*>& Tokens)
	{
		std::vector<size_t> Operators; // per open level: its prefix and right-binding operators
		size_t Depth = 0;
		for (size_t I = 0; I < Tokens.size(); ++I)
		{
			const antlr4::Token* Token = Tokens[I];
			if (Token->getChannel() != antlr4::Token::DEFAULT_CHANNEL || Token->getType() == antlr4::Token::EOF || !IsLiteralToken(Token->getType()))
			{
				continue;
			}
			const std::string Text = Token->getText();
			if (Text == "(" || Text == "[" || Text == "{" || Text == "function" || Text == "do" || Text == "repeat" || Text == "if")
			{
				Operators.push_back(0);
				++Depth;
			}
			else if (Text == ")" || Text == "]" || Text == "}" || Text == "end" || Text == "until")
			{
				if (!Operators.empty())
				{
					Depth -= 1 + Operators.back();
					Operators.pop_back();
				}
			}
			else if (Text == "^" || Text == ".." || Text == "not" || Text == "#" || Text == "-" || Text == "~")
			{
				if (Operators.empty())
				{
					Operators.push_back(0); // the outermost level
				}
				++Operators.back();
				++Depth;
			}
			if (Depth > MaxNesting)
			{
				return static_cast<ptrdiff_t>(I);
			}
		}
		return -1;
	}
}

FVornicLuaNames FVornicAntlrUtils::ExtractVariablesNames(const FString& Text)
{
	antlr4::ANTLRInputStream Input(std::string(TCHAR_TO_UTF8(*Text)));
	// A longer text is read up to the first token that passes the cap, tokens found in the whole
	// text (so that a string or comment the cap cuts gives no names).
	const int32 MaxChars = MaxLuaConditionChars.Get();
	if (Text.Len() > MaxChars)
	{
		if (const ptrdiff_t Past = FindTokenPast(Input, size_t(MaxChars)); Past >= 0)
		{
			UE_LOG(LogVornicAntlrUtils, Warning, TEXT("A Lua condition of %d characters is read for its names up to its first %d ([VornicSceneLogic] MaxLuaConditionChars)"),
				Text.Len(), MaxChars);
			return ExtractVariablesNames(FString(UTF8_TO_TCHAR(TextBefore(Input, size_t(Past)).c_str())));
		}
		Input.reset();
	}
	LuaLexer Lexer(&Input);
	antlr4::CommonTokenStream Tokens(&Lexer);
	Tokens.fill();

	const ptrdiff_t TooDeep = FindTooDeepToken(Tokens.getTokens());
	if (TooDeep >= 0)
	{
		return ExtractVariablesNames(FString(UTF8_TO_TCHAR(TextBefore(Input, Tokens.get(static_cast<size_t>(TooDeep))->getStartIndex()).c_str())));
	}

	// One expression at the lowest precedence; what follows it is not read.
	LuaParser Parser(&Tokens);
	LuaParser::ExpContext* Tree = Parser.exp(0);

	FLuaExpressionVariablesCollector Collector;
	antlr4::tree::ParseTreeWalker::DEFAULT.walk(&Collector, Tree);
	return Collector.GetNames();
}

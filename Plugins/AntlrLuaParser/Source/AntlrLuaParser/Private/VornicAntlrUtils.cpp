#include "VornicAntlrUtils.h"

#include "LuaExpressionVariablesCollector.h"
#include "LuaLexer.h"
#include "LuaParser.h"
#include "Misc/LimitSetting.h"

#include <string>
#include <vector>

namespace
{
	// How long a condition may be to be read for its names: the reading's time grows with the
	// text, and a condition comes with a scene.
	const TLimitSetting<int32> MaxLuaConditionChars(TEXT("VornicSceneLogic"), TEXT("MaxLuaConditionChars"), 65536, 1);

	// Lua refuses texts nested deeper than 200 levels (fewer, as its own calls count too); the
	// parser's work grows with the nesting, so deeper texts are not parsed.
	constexpr size_t MaxNesting = 200;

	// The steps of FVornicLuaReading: a step for every CharsPerLexStep characters lexed, and for a
	// token sixteen sixteenths and one more per level.
	constexpr int64 CharsPerLexStep = 4;
	constexpr int64 SixteenthsPerToken = 16;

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

	// Sixteenths of a step the parse of the tokens takes (each token SixteenthsPerToken and one more
	// per level it is nested in), or -1 once a token is nested deeper than MaxNesting. Each bracket
	// and block counts a level, and so does each prefix operator and each operator that binds to the
	// right (the parser descends once for each of them).
	int64 ParseSixteenths(const std::vector<antlr4::Token*>& Tokens)
	{
		std::vector<size_t> Operators; // per open level: its prefix and right-binding operators
		size_t Depth = 0;
		int64 Sixteenths = 0;
		for (const antlr4::Token* Token : Tokens)
		{
			if (Token->getChannel() != antlr4::Token::DEFAULT_CHANNEL || Token->getType() == antlr4::Token::EOF)
			{
				continue;
			}
			if (IsLiteralToken(Token->getType()))
			{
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
					return -1;
				}
			}
			Sixteenths += SixteenthsPerToken + int64(Depth);
		}
		return Sixteenths;
	}

	FVornicLuaReading Refused(FVornicLuaReading::EResult Result, int64 Steps)
	{
		FVornicLuaReading Reading;
		Reading.Result = Result;
		Reading.Steps = Steps;
		return Reading;
	}
}

FString FVornicLuaReading::Describe() const
{
	switch (Result)
	{
	case EResult::Read:
		return FString();
	case EResult::TooLong:
		return FString::Printf(TEXT("it is longer than %d characters ([VornicSceneLogic] MaxLuaConditionChars)"), MaxLuaConditionChars.Get());
	case EResult::TooDeep:
		return FString::Printf(TEXT("it is nested deeper than %d levels"), int32(MaxNesting));
	case EResult::NotOneExpression:
		return TEXT("it is not one Lua expression");
	case EResult::OverBudget:
		return TEXT("reading it would pass what the scene's conditions may cost ([VornicSceneLogic] MaxSceneConditionSteps)");
	}
	return FString();
}

FVornicLuaReading FVornicAntlrUtils::ReadCondition(const FString& Text, int64 MaxSteps)
{
	using EResult = FVornicLuaReading::EResult;
	if (Text.Len() > MaxLuaConditionChars.Get())
	{
		return Refused(EResult::TooLong, 0);
	}
	const int64 LexSteps = (int64(Text.Len()) + 2 + CharsPerLexStep - 1) / CharsPerLexStep;
	if (LexSteps > MaxSteps)
	{
		return Refused(EResult::OverBudget, 0);
	}
	// The text as Lua compiles it, so that the names are those of what Lua reads.
	antlr4::ANTLRInputStream Input("(" + std::string(TCHAR_TO_UTF8(*Text)) + ")");
	LuaLexer Lexer(&Input);
	Lexer.removeErrorListeners();
	antlr4::CommonTokenStream Tokens(&Lexer);
	Tokens.fill();
	const int64 Sixteenths = ParseSixteenths(Tokens.getTokens());
	if (Sixteenths < 0)
	{
		return Refused(EResult::TooDeep, LexSteps);
	}
	const int64 Steps = LexSteps + (Sixteenths + SixteenthsPerToken - 1) / SixteenthsPerToken;
	if (Steps > MaxSteps)
	{
		return Refused(EResult::OverBudget, LexSteps);
	}
	LuaParser Parser(&Tokens);
	Parser.removeErrorListeners();
	LuaParser::ExpContext* Tree = Parser.exp(0);
	if (Lexer.getNumberOfSyntaxErrors() > 0 || Parser.getNumberOfSyntaxErrors() > 0 || Tokens.LA(1) != antlr4::Token::EOF)
	{
		return Refused(EResult::NotOneExpression, Steps);
	}
	FLuaExpressionVariablesCollector Collector;
	antlr4::tree::ParseTreeWalker::DEFAULT.walk(&Collector, Tree);
	FVornicLuaReading Reading;
	Reading.Names = Collector.GetNames();
	Reading.Steps = Steps;
	return Reading;
}

FVornicLuaNames FVornicAntlrUtils::ExtractVariablesNames(const FString& Text)
{
	return ReadCondition(Text).Names;
}

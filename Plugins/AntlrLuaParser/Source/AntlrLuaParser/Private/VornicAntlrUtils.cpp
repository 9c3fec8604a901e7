#include "VornicAntlrUtils.h"

#include "LuaExpressionVariablesCollector.h"
#include "LuaLexer.h"
#include "LuaParser.h"
#include "Misc/LimitSetting.h"
#include "Templates/UnrealTemplate.h"

#include <limits>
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

	// The steps of FVornicLuaReading: a step for every CharsPerLexStep characters lexed, for a
	// token sixteen sixteenths and one more per level, and for each token the parser's prediction
	// looks at ahead of the one it stands on, SixteenthsPerLookahead.
	constexpr int64 CharsPerLexStep = 4;
	constexpr int64 SixteenthsPerToken = 16;
	constexpr int64 SixteenthsPerLookahead = 16;

	// Thrown to stop a reading: the lexer met what Lua refuses, or the parse passed what it may cost.
	struct FStopLexing
	{
	};
	struct FStopParsing
	{
	};

	// The generated lexer, with long strings and long comments read to their closing bracket as
	// Lua's lexer reads them, and stopped at the first text Lua's lexer refuses: a character no
	// token starts with, a string or long bracket that never closes (recovering would lex the rest
	// again from each opening quote or bracket, and the condition is refused anyway).
	class FConditionLexer : public LuaLexer
	{
	public:
		using LuaLexer::LuaLexer;

		std::unique_ptr<antlr4::Token> nextToken() override
		{
			while (true)
			{
				std::unique_ptr<antlr4::Token> Token = LuaLexer::nextToken();
				const size_t Type = Token->getType();
				if (Type != LONG_BRACKET_OPEN && Type != LONG_COMMENT_OPEN)
				{
					return Token;
				}
				const size_t Opener = Token->getStopIndex() + 1 - Token->getStartIndex();
				SkipToClosingBracket(Opener - (Type == LONG_COMMENT_OPEN ? 4 : 2));
				if (Type == LONG_BRACKET_OPEN)
				{
					std::unique_ptr<antlr4::CommonToken> String = std::make_unique<antlr4::CommonToken>(
						std::make_pair(static_cast<antlr4::TokenSource*>(this), _input), LuaParser::LONGSTRING, antlr4::Token::DEFAULT_CHANNEL, Token->getStartIndex(), _input->index() - 1);
					String->setLine(Token->getLine());
					String->setCharPositionInLine(Token->getCharPositionInLine());
					return String;
				}
			}
		}

		void recover(const antlr4::LexerNoViableAltException&) override { throw FStopLexing(); }

	private:
		// Past the first "]" followed by Level '=' signs and "]".
		void SkipToClosingBracket(size_t Level)
		{
			while (true)
			{
				const size_t Char = _input->LA(1);
				if (Char == antlr4::Token::EOF)
				{
					throw FStopLexing();
				}
				_input->consume();
				if (Char != ']')
				{
					continue;
				}
				size_t Signs = 0;
				while (_input->LA(1) == '=')
				{
					_input->consume();
					++Signs;
				}
				if (Signs == Level && _input->LA(1) == ']')
				{
					_input->consume();
					return;
				}
			}
		}
	};

	// The lexed tokens, counting each one the parser's prediction looks at ahead of the one the
	// parser stands on. Past MaxLookahead the parse stops, so that a text whose prediction looks far
	// ahead costs what its looking does, and no more than it may.
	class FCountingTokenStream : public antlr4::CommonTokenStream
	{
	public:
		using antlr4::CommonTokenStream::CommonTokenStream;

		void consume() override
		{
			if (bPredicting && ++Lookahead > MaxLookahead)
			{
				throw FStopParsing();
			}
			antlr4::CommonTokenStream::consume();
		}

		bool bPredicting = false;
		int64 Lookahead = 0;
		int64 MaxLookahead = std::numeric_limits<int64>::max();
	};

	// The generated parser's prediction, with the loop of a prefix expression's suffixes decided as
	// Lua's compiler decides it: on the next token alone, a suffix taken whenever one can start
	// there. ALL(*) prediction would look to the chain's end at every suffix (a call there could also
	// start the next statement), across every bracket nested inside it.
	class FConditionPrediction : public antlr4::atn::ParserATNSimulator
	{
	public:
		FConditionPrediction(antlr4::Parser* Parser, antlr4::atn::ParserATNSimulator& Generated, FCountingTokenStream& InTokens)
			: antlr4::atn::ParserATNSimulator(Parser, Parser->getATN(), Generated.decisionToDFA, Generated.getSharedContextCache())
			, Loop(SuffixLoop(Parser->getATN()))
			, Tokens(InTokens)
		{
		}

		size_t adaptivePredict(antlr4::TokenStream* Input, size_t Decision, antlr4::ParserRuleContext* Outer) override
		{
			if (Decision == Loop.Decision)
			{
				return Loop.Suffixes.contains(Input->LA(1)) ? Loop.EnterAlt : Loop.ExitAlt;
			}
			TGuardValue<bool> Predicting(Tokens.bPredicting, true);
			return antlr4::atn::ParserATNSimulator::adaptivePredict(Input, Decision, Outer);
		}

		// The loop's decision in the grammar, its two alternatives and the tokens a suffix starts with.
		struct FSuffixLoop
		{
			size_t Decision = std::numeric_limits<size_t>::max();
			size_t EnterAlt = 1;
			size_t ExitAlt = 2;
			antlr4::misc::IntervalSet Suffixes;
		};

		static const FSuffixLoop& SuffixLoop(const antlr4::atn::ATN& Atn)
		{
			static const FSuffixLoop Found = [&Atn] {
				FSuffixLoop Loop;
				for (size_t Decision = 0; Decision < Atn.getNumberOfDecisions(); ++Decision)
				{
					antlr4::atn::DecisionState* State = Atn.getDecisionState(Decision);
					if (State->ruleIndex != LuaParser::RuleSuffixedexp || State->getStateType() != antlr4::atn::ATNState::STAR_LOOP_ENTRY)
					{
						continue;
					}
					Loop.Decision = Decision;
					for (size_t Index = 0; Index < State->transitions.size(); ++Index)
					{
						antlr4::atn::ATNState* Target = State->transitions[Index]->target;
						if (Target->getStateType() == antlr4::atn::ATNState::STAR_BLOCK_START)
						{
							Loop.EnterAlt = Index + 1;
							Loop.Suffixes = Atn.nextTokens(Target);
						}
						else
						{
							Loop.ExitAlt = Index + 1;
						}
					}
				}
				return Loop;
			}();
			return Found;
		}

	private:
		const FSuffixLoop& Loop;
		FCountingTokenStream& Tokens;
	};

	// The generated parser with that prediction.
	class FConditionParser : public LuaParser
	{
	public:
		explicit FConditionParser(FCountingTokenStream& Tokens)
			: LuaParser(&Tokens)
		{
			antlr4::atn::ParserATNSimulator* Generated = getInterpreter<antlr4::atn::ParserATNSimulator>();
			_interpreter = new FConditionPrediction(this, *Generated, Tokens);
			delete Generated;
		}
	};

	bool IsLiteralToken(size_t Type)
	{
		switch (Type)
		{
		case LuaLexer::NAME:
		case LuaLexer::NORMALSTRING:
		case LuaLexer::CHARSTRING:
		case LuaParser::LONGSTRING:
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
	// right (the parser descends once for each of them). A '-' or '~' after an operand is a binary
	// operator, whose operands the parser reads one after the other.
	int64 ParseSixteenths(const std::vector<antlr4::Token*>& Tokens)
	{
		std::vector<size_t> Operators; // per open level: its prefix and right-binding operators
		size_t Depth = 0;
		int64 Sixteenths = 0;
		bool bAfterOperand = false;
		for (const antlr4::Token* Token : Tokens)
		{
			if (Token->getChannel() != antlr4::Token::DEFAULT_CHANNEL || Token->getType() == antlr4::Token::EOF)
			{
				continue;
			}
			const bool bPrefixPosition = !bAfterOperand;
			bAfterOperand = !IsLiteralToken(Token->getType());
			if (!bAfterOperand)
			{
				const std::string Text = Token->getText();
				bAfterOperand = Text == ")" || Text == "]" || Text == "}" || Text == "..." || Text == "nil" || Text == "true" || Text == "false" || Text == "end";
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
				else if (Text == "^" || Text == ".." || Text == "not" || Text == "#" || ((Text == "-" || Text == "~") && bPrefixPosition))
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
	FConditionLexer Lexer(&Input);
	Lexer.removeErrorListeners();
	FCountingTokenStream Tokens(&Lexer);
	try
	{
		Tokens.fill();
	}
	catch (const FStopLexing&)
	{
		return Refused(EResult::NotOneExpression, LexSteps);
	}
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
	// SLL prediction decides each choice from the tokens ahead alone, never from the rules the parse
	// stands in (full-context prediction looks ahead through them again at each choice); the first
	// syntax error ends the parse, and so does a prediction looking past what is left of MaxSteps.
	FConditionParser Parser(Tokens);
	Parser.removeErrorListeners();
	Parser.getInterpreter<antlr4::atn::ParserATNSimulator>()->setPredictionMode(antlr4::atn::PredictionMode::SLL);
	Parser.setErrorHandler(std::make_shared<antlr4::BailErrorStrategy>());
	const int64 Left = MaxSteps - Steps;
	Tokens.MaxLookahead = Left > std::numeric_limits<int64>::max() / SixteenthsPerToken ? std::numeric_limits<int64>::max() : Left * SixteenthsPerToken / SixteenthsPerLookahead;
	LuaParser::ExpContext* Tree = nullptr;
	try
	{
		Tree = Parser.exp(0);
	}
	catch (const FStopParsing&)
	{
		return Refused(EResult::OverBudget, MaxSteps);
	}
	catch (const antlr4::ParseCancellationException&)
	{
		// A syntax error: not an expression Lua compiles.
	}
	const int64 ParsedSteps = Steps + (Tokens.Lookahead * SixteenthsPerLookahead + SixteenthsPerToken - 1) / SixteenthsPerToken;
	if (Tree == nullptr || Tokens.LA(1) != antlr4::Token::EOF)
	{
		return Refused(EResult::NotOneExpression, ParsedSteps);
	}
	FLuaExpressionVariablesCollector Collector;
	antlr4::tree::ParseTreeWalker::DEFAULT.walk(&Collector, Tree);
	if (!Collector.IsLua())
	{
		return Refused(EResult::NotOneExpression, ParsedSteps);
	}
	FVornicLuaReading Reading;
	Reading.Names = Collector.GetNames();
	Reading.Steps = ParsedSteps;
	return Reading;
}

FVornicLuaNames FVornicAntlrUtils::ExtractVariablesNames(const FString& Text)
{
	return ReadCondition(Text).Names;
}

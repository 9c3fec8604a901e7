#include "EventsSystems/Expressions/VornicSceneLuaEnvironment.h"

#include "Data/VornicData.h"
#include "System/VornicRIZiziriGlobals.h"
#include "UnLua.h"
#include "lua.hpp"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
	FString LuaText(lua_State* L, int Index)
	{
		size_t Len = 0;
		const char* Text = lua_tolstring(L, Index, &Len);
		return Text ? FString(FUTF8ToTCHAR(Text, static_cast<int32>(Len)).Get()) : FString();
	}

	std::string ToUtf8(const FString& Text)
	{
		const FTCHARToUTF8 Utf8(*Text, Text.Len());
		return std::string(Utf8.Get(), static_cast<size_t>(Utf8.Length()));
	}

	// The state of one run: the reporter and whether the message handler has reported already.
	struct FRunContext
	{
		const FVornicLuaReporter* Reporter = nullptr;
		bool bReported = false;
	};

	// Message handler of a run: reports the error where it happened (so the traceback still sees
	// the failing frames) and leaves the report text as the error value.
	int ReportingMessageHandler(lua_State* L)
	{
		FRunContext* Context = static_cast<FRunContext*>(lua_touserdata(L, lua_upvalueindex(1)));
		lua_settop(L, 1);
		if (Context == nullptr || Context->Reporter == nullptr)
		{
			return 1;
		}
		Context->bReported = true;
		FString Report;
		FVornicLuaReporter Capture;
		Capture.ShowMessage = Context->Reporter->ShowMessage;
		Capture.BroadcastError = [&Report, Context](const FString& Text)
		{
			Report = Text;
			if (Context->Reporter->BroadcastError)
			{
				Context->Reporter->BroadcastError(Text);
			}
		};
		VornicSceneLua::ReportLuaCallError(L, Capture);
		const std::string Utf8 = ToUtf8(Report);
		lua_pushlstring(L, Utf8.data(), Utf8.size());
		return 1;
	}

	// Reports a compile error (the error value on top) in a protected call; pops it.
	void ReportOutsideRun(lua_State* L, FRunContext& Context)
	{
		lua_pushlightuserdata(L, &Context);
		lua_pushcclosure(L, &ReportingMessageHandler, 1);
		lua_insert(L, -2);
		if (lua_pcall(L, 1, 1, 0) != LUA_OK)
		{
			// Out of memory while reporting: nothing more can be shown.
		}
		lua_pop(L, 1);
	}

	int PrintOnScreen(lua_State* L)
	{
		const FVornicLuaReporter* Reporter = static_cast<const FVornicLuaReporter*>(lua_touserdata(L, lua_upvalueindex(1)));
		const int Count = lua_gettop(L);
		if (!lua_checkstack(L, Count))
		{
			return luaL_error(L, "too many arguments, stack overflow");
		}
		FString Text;
		for (int Index = 1; Index <= Count; ++Index)
		{
			if (Index > 1)
			{
				Text += TEXT("\t");
			}
			// As tostring: __tostring and __name are honoured; the strings stay on the stack.
			luaL_tolstring(L, Index, nullptr);
			Text += LuaText(L, -1);
		}
		if (Reporter && Reporter->ShowMessage)
		{
			Reporter->ShowMessage(Text, BACKGROUND_MAIN_COLOR);
		}
		return 0;
	}
}

namespace VornicSceneLua
{
const TCHAR* const ManagerPrelude = TEXT(
	"function InitVornicManagers(InLuaManager, InEnvManager, InResourcesUtils, InDashboard)\n"
	"  VornicUtils = InLuaManager\n"
	"  VornicEnvironmentManager = InEnvManager\n"
	"  ResourceUtils = InResourcesUtils\n"
	"  VornicDashboard = InDashboard\n"
	"end\n");

double RoomInitialState(const FString& LobbyId)
{
	return static_cast<double>(UVornicData::Fnv1a32(LobbyId) % 2147483646u) + 1.0;
}

FString RoomGeneratorPrelude(double InitialState)
{
	// The state is a double: 48271 * s stays below 2^53, so every step is exact. A seed that is
	// not a finite number counts as 0 (its modulo would leave the generator at NaN for good).
	return FString::Printf(TEXT(
		"do\n"
		"  local s = %.1f\n"
		"  local floor, tonumber, huge = math.floor, tonumber, math.huge\n"
		"  local function draw()\n"
		"    s = (48271.0 * s) %% 2147483647.0\n"
		"    return (s - 1) / 2147483646\n"
		"  end\n"
		"  math.random = function(m, n)\n"
		"    local u = draw()\n"
		"    if m == nil then return u end\n"
		"    if n == nil then return floor(u * m) + 1 end\n"
		"    return floor(u * (n - m + 1)) + m\n"
		"  end\n"
		"  math.randomseed = function(x)\n"
		"    local v = tonumber(x) or 0\n"
		"    if v ~= v or v == huge or v == -huge then v = 0 end\n"
		"    s = (floor(v) %% 2147483646) + 1.0\n"
		"  end\n"
		"  math.__roomstate = function() return floor(s) end\n"
		"end\n"),
		InitialState);
}

int ReportLuaCallError(lua_State* L, const FVornicLuaReporter& Reporter)
{
	FString Report;
	auto Show = [&Reporter](const FString& Text)
	{
		if (Reporter.ShowMessage)
		{
			Reporter.ShowMessage(Text, ERROR_COLOR);
		}
	};
	const int ErrorIndex = lua_gettop(L);
	const int Type = lua_type(L, ErrorIndex);
	if (Type == LUA_TTABLE)
	{
		lua_pushnil(L);
		while (lua_next(L, ErrorIndex) != 0)
		{
			// Numbers and strings have a text; a copy is converted so that the key stays intact.
			FString Line;
			if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
			{
				lua_pushvalue(L, -1);
				Line = LuaText(L, -1);
				lua_pop(L, 1);
			}
			Show(Line);
			Report += Line + TEXT("\n");
			lua_pop(L, 1);
		}
	}
	else if (Type == LUA_TSTRING)
	{
		luaL_traceback(L, L, lua_tostring(L, ErrorIndex), 1);
		const FString Traceback = LuaText(L, -1);
		lua_pop(L, 1);
		Show(Traceback);
		Report = Traceback + TEXT("\n");
	}
	if (Reporter.BroadcastError)
	{
		Reporter.BroadcastError(Report);
	}
	lua_settop(L, ErrorIndex - 1);
	return 0;
}

bool RunChunk(lua_State* L, const FString& Text, const FVornicLuaReporter& Reporter, const char* ChunkName)
{
	if (L == nullptr)
	{
		return false;
	}
	const int Top = lua_gettop(L);
	FRunContext Context;
	Context.Reporter = &Reporter;
	lua_pushlightuserdata(L, &Context);
	lua_pushcclosure(L, &ReportingMessageHandler, 1);
	const int Handler = lua_gettop(L);
	const std::string Utf8 = ToUtf8(Text);
	int Status = luaL_loadbufferx(L, Utf8.data(), Utf8.size(), ChunkName ? ChunkName : "chunk", "t");
	if (Status == LUA_OK)
	{
		Status = UnLua::PCallWithBudget(L, 0, 0, Handler);
	}
	if (Status != LUA_OK && !Context.bReported)
	{
		ReportOutsideRun(L, Context);
	}
	lua_settop(L, Top);
	return Status == LUA_OK;
}

TOptional<double> GetRoomRandomState(lua_State* L)
{
	if (L == nullptr)
	{
		return {};
	}
	const int Top = lua_gettop(L);
	TOptional<double> State;
	static const char Chunk[] = "return math.__roomstate and math.__roomstate() or -1";
	if (luaL_loadbufferx(L, Chunk, sizeof(Chunk) - 1, "chunk", "t") == LUA_OK && UnLua::PCallWithBudget(L, 0, 1) == LUA_OK &&
		lua_type(L, -1) == LUA_TNUMBER)
	{
		const double Value = lua_tonumber(L, -1);
		if (Value > 0)
		{
			State = Value;
		}
	}
	lua_settop(L, Top);
	return State;
}

double RoomRandom(lua_State* L)
{
	if (L == nullptr)
	{
		return 0.0;
	}
	const int Top = lua_gettop(L);
	double Value = 0.0;
	if (lua_getglobal(L, "math") == LUA_TTABLE)
	{
		lua_getfield(L, -1, "random");
		if (UnLua::PCallWithBudget(L, 0, 1) == LUA_OK && lua_type(L, -1) == LUA_TNUMBER)
		{
			Value = lua_tonumber(L, -1);
		}
	}
	lua_settop(L, Top);
	return Value;
}

void SetRoomRandomState(lua_State* L, double X, const FVornicLuaReporter& Reporter)
{
	if (!std::isfinite(X))
	{
		return;
	}
	RunChunk(L, FString::Printf(TEXT("math.randomseed(%.0f)"), std::floor(X) - 1.0), Reporter, "chunk");
}

void InstallPrint(lua_State* L, const FVornicLuaReporter* Reporter)
{
	if (L == nullptr)
	{
		return;
	}
	lua_pushlightuserdata(L, const_cast<FVornicLuaReporter*>(Reporter));
	lua_pushcclosure(L, &PrintOnScreen, 1);
	lua_setglobal(L, "print");
}

TOptional<bool> EvaluateCondition(lua_State* L, const FString& Text)
{
	if (L == nullptr)
	{
		return {};
	}
	const int Top = lua_gettop(L);
	const std::string Chunk = "return (" + ToUtf8(Text) + ")";
	TOptional<bool> Result;
	if (luaL_loadbufferx(L, Chunk.data(), Chunk.size(), Chunk.c_str(), "t") == LUA_OK && UnLua::PCallWithBudget(L, 0, 1) == LUA_OK &&
		lua_type(L, -1) == LUA_TBOOLEAN)
	{
		Result = lua_toboolean(L, -1) != 0;
	}
	lua_settop(L, Top);
	return Result;
}
}

// -------------------------------------------------------------------------------------------------
// The names a Lua expression reads: a small parser of Lua 5.4's expressions and blocks that notes
// the head name of every variable.
namespace
{
	struct FLuaToken
	{
		enum class EKind
		{
			Name,
			Keyword,
			Number,
			String,
			Symbol,
			End,
		};
		EKind Kind = EKind::End;
		std::string Text;
	};

	bool IsLuaKeyword(const std::string& W)
	{
		static const std::set<std::string> Words = {"and", "break", "do", "else", "elseif", "end", "false", "for", "function", "goto", "if",
			"in", "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while"};
		return Words.count(W) != 0;
	}

	// Level of a long bracket starting at I ("[[" is 0, "[=[" is 1), -1 when none starts there.
	int LongBracketLevel(const std::string& S, size_t I)
	{
		if (I >= S.size() || S[I] != '[')
		{
			return -1;
		}
		size_t J = I + 1;
		while (J < S.size() && S[J] == '=')
		{
			++J;
		}
		return J < S.size() && S[J] == '[' ? static_cast<int>(J - I - 1) : -1;
	}

	// Past the long bracket's close, or npos.
	size_t SkipLongBracket(const std::string& S, size_t I, int Level)
	{
		const std::string Close = "]" + std::string(static_cast<size_t>(Level), '=') + "]";
		const size_t Found = S.find(Close, I + static_cast<size_t>(Level) + 2);
		return Found == std::string::npos ? std::string::npos : Found + Close.size();
	}

	// Tokens up to the first one Lua's lexer refuses.
	std::vector<FLuaToken> LuaTokens(const std::string& S)
	{
		std::vector<FLuaToken> Out;
		size_t I = 0;
		auto IsNameStart = [](char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_'; };
		auto IsDigit = [](char C) { return C >= '0' && C <= '9'; };
		while (I < S.size())
		{
			const char C = S[I];
			if (C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\f' || C == '\v')
			{
				++I;
				continue;
			}
			if (C == '-' && I + 1 < S.size() && S[I + 1] == '-')
			{
				const int Level = LongBracketLevel(S, I + 2);
				if (Level >= 0)
				{
					I = SkipLongBracket(S, I + 2, Level);
					if (I == std::string::npos)
					{
						break;
					}
				}
				else
				{
					while (I < S.size() && S[I] != '\n')
					{
						++I;
					}
				}
				continue;
			}
			FLuaToken T;
			if (IsNameStart(C))
			{
				size_t J = I;
				while (J < S.size() && (IsNameStart(S[J]) || IsDigit(S[J])))
				{
					++J;
				}
				T.Text = S.substr(I, J - I);
				T.Kind = IsLuaKeyword(T.Text) ? FLuaToken::EKind::Keyword : FLuaToken::EKind::Name;
				I = J;
			}
			else if (IsDigit(C) || (C == '.' && I + 1 < S.size() && IsDigit(S[I + 1])))
			{
				size_t J = I;
				const bool bHex = C == '0' && I + 1 < S.size() && (S[I + 1] == 'x' || S[I + 1] == 'X');
				if (bHex)
				{
					J += 2;
				}
				while (J < S.size())
				{
					const char D = S[J];
					const bool bExponent = bHex ? (D == 'p' || D == 'P') : (D == 'e' || D == 'E');
					if (bExponent && J + 1 < S.size() && (S[J + 1] == '+' || S[J + 1] == '-'))
					{
						J += 2;
						continue;
					}
					if (IsNameStart(D) || IsDigit(D) || D == '.')
					{
						++J;
						continue;
					}
					break;
				}
				T.Kind = FLuaToken::EKind::Number;
				T.Text = S.substr(I, J - I);
				I = J;
			}
			else if (C == '"' || C == '\'')
			{
				size_t J = I + 1;
				while (J < S.size() && S[J] != C && S[J] != '\n')
				{
					J += S[J] == '\\' ? 2 : 1;
				}
				if (J >= S.size() || S[J] != C)
				{
					break;
				}
				T.Kind = FLuaToken::EKind::String;
				I = J + 1;
			}
			else if (LongBracketLevel(S, I) >= 0)
			{
				const size_t J = SkipLongBracket(S, I, LongBracketLevel(S, I));
				if (J == std::string::npos)
				{
					break;
				}
				T.Kind = FLuaToken::EKind::String;
				I = J;
			}
			else
			{
				static const char* Symbols[] = {"...", "..", "==", "~=", "<=", ">=", "//", "::", "<<", ">>", "+", "-", "*", "/", "%", "^", "#", "&",
					"~", "|", "<", ">", "=", "(", ")", "{", "}", "[", "]", ";", ":", ",", "."};
				for (const char* Sym : Symbols)
				{
					if (S.compare(I, std::char_traits<char>::length(Sym), Sym) == 0)
					{
						T.Text = Sym;
						break;
					}
				}
				if (T.Text.empty())
				{
					break;
				}
				T.Kind = FLuaToken::EKind::Symbol;
				I += T.Text.size();
			}
			Out.push_back(std::move(T));
		}
		Out.push_back(FLuaToken());
		return Out;
	}

	class FLuaNameCollector
	{
	public:
		explicit FLuaNameCollector(std::vector<FLuaToken> InTokens) : Tokens(std::move(InTokens)) {}

		TSet<FString> Names;

		void ParseExpression() { Exp(); }

	private:
		std::vector<FLuaToken> Tokens;
		size_t Pos = 0;
		bool bFailed = false;
		int Depth = 0;

		const FLuaToken& Peek(size_t Ahead = 0) const { return Tokens[std::min(Pos + Ahead, Tokens.size() - 1)]; }
		bool Is(const char* Text, size_t Ahead = 0) const
		{
			const FLuaToken& T = Peek(Ahead);
			return (T.Kind == FLuaToken::EKind::Symbol || T.Kind == FLuaToken::EKind::Keyword) && T.Text == Text;
		}
		bool Accept(const char* Text)
		{
			if (!bFailed && Is(Text))
			{
				++Pos;
				return true;
			}
			return false;
		}
		void Expect(const char* Text)
		{
			if (!Accept(Text))
			{
				bFailed = true;
			}
		}
		bool AtName() const { return Peek().Kind == FLuaToken::EKind::Name; }
		void ExpectName()
		{
			if (!bFailed && AtName())
			{
				++Pos;
			}
			else
			{
				bFailed = true;
			}
		}

		struct FDepth
		{
			explicit FDepth(FLuaNameCollector& C) : C(C)
			{
				if (++C.Depth > 200)
				{
					C.bFailed = true;
				}
			}
			~FDepth() { --C.Depth; }
			FLuaNameCollector& C;
		};

		static bool IsBinaryOperator(const FLuaToken& T)
		{
			static const std::set<std::string> Ops = {"or", "and", "<", ">", "<=", ">=", "~=", "==", "|", "~", "&", "<<", ">>", "..", "+", "-",
				"*", "/", "//", "%", "^"};
			return (T.Kind == FLuaToken::EKind::Symbol || T.Kind == FLuaToken::EKind::Keyword) && Ops.count(T.Text) != 0;
		}

		void Exp()
		{
			FDepth Guard(*this);
			if (bFailed)
			{
				return;
			}
			if (Is("not") || Is("-") || Is("#") || Is("~"))
			{
				++Pos;
				Exp();
				return;
			}
			Simple();
			while (!bFailed && IsBinaryOperator(Peek()))
			{
				++Pos;
				if (Is("not") || Is("-") || Is("#") || Is("~"))
				{
					Exp();
					return;
				}
				Simple();
			}
		}

		void Simple()
		{
			if (bFailed)
			{
				return;
			}
			const FLuaToken& T = Peek();
			if (T.Kind == FLuaToken::EKind::Number || T.Kind == FLuaToken::EKind::String || Is("nil") || Is("true") || Is("false") || Is("..."))
			{
				++Pos;
			}
			else if (Is("function"))
			{
				++Pos;
				FunctionBody();
			}
			else if (Is("{"))
			{
				Table();
			}
			else
			{
				PrefixExp();
			}
		}

		// var heads and calls: (NAME | '(' exp ')') { '.' NAME | '[' exp ']' | ':' NAME args | args }
		void PrefixExp()
		{
			if (AtName())
			{
				Names.Add(FString(UTF8_TO_TCHAR(Peek().Text.c_str())));
				++Pos;
			}
			else if (Accept("("))
			{
				Exp();
				Expect(")");
			}
			else
			{
				bFailed = true;
				return;
			}
			while (!bFailed)
			{
				if (Accept("."))
				{
					ExpectName();
				}
				else if (Accept("["))
				{
					Exp();
					Expect("]");
				}
				else if (Accept(":"))
				{
					ExpectName();
					Args();
				}
				else if (Is("(") || Is("{") || Peek().Kind == FLuaToken::EKind::String)
				{
					Args();
				}
				else
				{
					break;
				}
			}
		}

		void Args()
		{
			if (Peek().Kind == FLuaToken::EKind::String)
			{
				++Pos;
			}
			else if (Is("{"))
			{
				Table();
			}
			else
			{
				Expect("(");
				if (!Accept(")"))
				{
					ExpList();
					Expect(")");
				}
			}
		}

		void ExpList()
		{
			Exp();
			while (Accept(","))
			{
				Exp();
			}
		}

		void Table()
		{
			Expect("{");
			while (!bFailed && !Is("}"))
			{
				if (Accept("["))
				{
					Exp();
					Expect("]");
					Expect("=");
					Exp();
				}
				else if (AtName() && Is("=", 1))
				{
					Pos += 2; // a field name, not a variable
					Exp();
				}
				else
				{
					Exp();
				}
				if (!Accept(",") && !Accept(";"))
				{
					break;
				}
			}
			Expect("}");
		}

		// '(' [names] [...] ')' block 'end'; the parameters are not variables.
		void FunctionBody()
		{
			Expect("(");
			while (!bFailed && !Is(")"))
			{
				if (!Accept("..."))
				{
					ExpectName();
				}
				if (!Accept(","))
				{
					break;
				}
			}
			Expect(")");
			Block();
			Expect("end");
		}

		bool BlockEnds() const
		{
			return Peek().Kind == FLuaToken::EKind::End || Is("end") || Is("else") || Is("elseif") || Is("until");
		}

		void Block()
		{
			FDepth Guard(*this);
			while (!bFailed && !BlockEnds())
			{
				if (Accept("return"))
				{
					if (!BlockEnds() && !Is(";"))
					{
						ExpList();
					}
					Accept(";");
					break;
				}
				Statement();
			}
		}

		void NameList()
		{
			ExpectName();
			while (Accept(","))
			{
				ExpectName();
			}
		}

		void Statement()
		{
			if (Accept(";") || Accept("break"))
			{
				return;
			}
			if (Accept("::"))
			{
				ExpectName();
				Expect("::");
			}
			else if (Accept("goto"))
			{
				ExpectName();
			}
			else if (Accept("do"))
			{
				Block();
				Expect("end");
			}
			else if (Accept("while"))
			{
				Exp();
				Expect("do");
				Block();
				Expect("end");
			}
			else if (Accept("repeat"))
			{
				Block();
				Expect("until");
				Exp();
			}
			else if (Accept("if"))
			{
				Exp();
				Expect("then");
				Block();
				while (Accept("elseif"))
				{
					Exp();
					Expect("then");
					Block();
				}
				if (Accept("else"))
				{
					Block();
				}
				Expect("end");
			}
			else if (Accept("for"))
			{
				NameList();
				if (Accept("="))
				{
					ExpList();
				}
				else
				{
					Expect("in");
					ExpList();
				}
				Expect("do");
				Block();
				Expect("end");
			}
			else if (Accept("function"))
			{
				// funcname: NAME {'.' NAME} [':' NAME]; a declaration, not a read
				ExpectName();
				while (Accept("."))
				{
					ExpectName();
				}
				if (Accept(":"))
				{
					ExpectName();
				}
				FunctionBody();
			}
			else if (Accept("local"))
			{
				if (Accept("function"))
				{
					ExpectName();
					FunctionBody();
					return;
				}
				// attnamelist: NAME [<attrib>] {',' NAME [<attrib>]}
				do
				{
					ExpectName();
					if (Accept("<"))
					{
						ExpectName();
						Expect(">");
					}
				} while (Accept(","));
				if (Accept("="))
				{
					ExpList();
				}
			}
			else
			{
				// An assignment or a call: varlist '=' explist, or a prefix expression.
				PrefixExp();
				if (Is(",") || Is("="))
				{
					while (Accept(","))
					{
						PrefixExp();
					}
					Expect("=");
					ExpList();
				}
			}
		}
	};
}

TSet<FString> VornicSceneLua::ExtractVariablesNames(const FString& Text)
{
	FLuaNameCollector Collector(LuaTokens(ToUtf8(Text)));
	Collector.ParseExpression();
	return Collector.Names;
}

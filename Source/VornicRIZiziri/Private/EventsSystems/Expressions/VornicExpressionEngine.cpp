/*
 * Compiles expression text into a tree of nodes and evaluates that tree on demand, with numbers as
 * doubles and strings as bytes. FParser::Compile lexes with Tokenize, then FCompiler descends
 * through the tokens, checks operand types and folds constants, and the finished nodes move into
 * the FExpression. Nodes hold raw pointers into symbol table entries, so an evaluation sees the
 * current values without a new compile, and those entries must outlive the tree. Parse functions
 * answer null on failure, and the first message recorded is the one reported.
 */
#include "EventsSystems/Expressions/VornicExpressionEngine.h"

#include "Misc/LimitSetting.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace Vornic::ExprEngine
{
namespace
{
	constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
	// Bounds registered functions and also the built-ins without an upper limit of their own:
	// sum() with 21 arguments does not compile.
	constexpr int MaxArity = 20;
	// Nesting the recursive parser accepts (keeps the stack small).
	const TLimitSetting<int32> MaxNestingSetting(TEXT("VornicSceneLogic"), TEXT("MaxExpressionNesting"), 250, 1, 1000);
	// Height of the evaluation tree an expression may have: evaluation recurses once per level, so
	// a longer chain of operators or branches ("x + x + ... + x" of a million terms) is a compile
	// error rather than a stack overflow. The default is what the stack is known to hold.
	const TLimitSetting<int32> MaxTreeHeightSetting(TEXT("VornicSceneLogic"), TEXT("MaxExpressionTreeHeight"), 10000, 1, 10000);

	// Changes ASCII letters only and ignores the locale, so the bytes of other UTF-8 characters
	// pass through unchanged.
	std::string Lower(const std::string& Text)
	{
		std::string Out = Text;
		for (char& C : Out)
		{
			if (C >= 'A' && C <= 'Z')
			{
				C = static_cast<char>(C - 'A' + 'a');
			}
		}
		return Out;
	}

	bool IsLetter(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }
	bool IsDigit(char C) { return C >= '0' && C <= '9'; }
	bool IsSymbolChar(char C) { return IsLetter(C) || IsDigit(C) || C == '_'; }
	// NaN differs from 0, so it counts as true, as negative numbers do.
	bool IsTrue(double V) { return V != 0.0; }
	double B(bool V) { return V ? 1.0 : 0.0; }

	// Words the parser reads as operators or statements.
	const std::set<std::string>& Keywords()
	{
		static const std::set<std::string> Words = {"and", "or", "xor", "nand", "nor", "xnor", "not", "in", "like", "ilike",
			"if", "else", "true", "false", "mand", "mor"};
		return Words;
	}

	// Operator words that continue an expression (never start an implicit product).
	bool IsOperatorWord(const std::string& LowerName)
	{
		// "not" is missing on purpose, as it starts an operand: "2 not(x)" is a product, while "2
		// and x" is not. "else" is listed so that "if (c) 2 else 3" does not read as 2 times
		// something.
		static const std::set<std::string> Words = {"and", "or", "xor", "nand", "nor", "xnor", "in", "like", "ilike", "else"};
		return Words.count(LowerName) != 0;
	}

	// Wildcard match: '*' any run, '?' one byte.
	bool WildcardMatch(const std::string& Text, const std::string& Pattern, bool bIgnoreCase)
	{
		auto Eq = [bIgnoreCase](char A, char Bc)
		{
			if (bIgnoreCase)
			{
				if (A >= 'A' && A <= 'Z') A = static_cast<char>(A - 'A' + 'a');
				if (Bc >= 'A' && Bc <= 'Z') Bc = static_cast<char>(Bc - 'A' + 'a');
			}
			return A == Bc;
		};
		// StarP and StarT remember the latest '*' and where its run ends. On a mismatch that star
		// takes one more byte and matching resumes behind it, without recursion. For "abcb"
		// against "a*b" the star first takes nothing, finds text left over after the b, grows to
		// "bc" and succeeds.
		size_t T = 0, P = 0, StarP = std::string::npos, StarT = 0;
		while (T < Text.size())
		{
			if (P < Pattern.size() && (Pattern[P] == '?' || (Pattern[P] != '*' && Eq(Pattern[P], Text[T]))))
			{
				++T;
				++P;
			}
			else if (P < Pattern.size() && Pattern[P] == '*')
			{
				StarP = P++;
				StarT = T;
			}
			else if (StarP != std::string::npos)
			{
				P = StarP + 1;
				T = ++StarT;
			}
			else
			{
				return false;
			}
		}
		// Stars left at the end of the pattern match an empty run, so "ab" matches "ab**".
		while (P < Pattern.size() && Pattern[P] == '*')
		{
			++P;
		}
		return P == Pattern.size();
	}

	std::string NumberToText(double V)
	{
		char Buffer[64];
		// Without a precision, to_chars writes the shortest text that reads back as the same
		// double: 2.0 gives "2" and 0.1 gives "0.1". That always fits the buffer.
		const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), V);
		return std::string(Buffer, Result.ptr);
	}

	// ---------------------------------------------------------------------------------------------
	// Built-in functions
	using FBuiltin = double (*)(const double* A, int N);

	struct FBuiltinInfo
	{
		int MinArgs;
		int MaxArgs; // -1: any number from MinArgs
		FBuiltin Fn;
	};

	// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
	double RoundHalfAway(double X) { return X < 0 ? std::ceil(X - 0.5) : std::floor(X + 0.5); }

	double NormalCdf(double X)
	{
		// Worked out for the absolute value and mirrored for a negative X, so the results for X
		// and -X add up to 1; X = 0 gives 0.5.
		const double Cnd = 0.5 * (1.0 + std::erf(std::fabs(X) / std::sqrt(2.0)));
		return X < 0 ? 1.0 - Cnd : Cnd;
	}

	double Root(double X, double N)
	{
		if (X < 0)
		{
			// pow answers NaN for a negative base with a fractional exponent, so the sign is taken
			// out for odd whole roots: Root(-8, 3) is about -2, while Root(-4, 2) is NaN.
			const bool bOddInteger = N == std::trunc(N) && std::fmod(N, 2.0) != 0.0;
			return bOddInteger ? -std::pow(-X, 1.0 / N) : NaN;
		}
		return std::pow(X, 1.0 / N);
	}

	const std::unordered_map<std::string, FBuiltinInfo>& Builtins()
	{
		// Keys are lower case because lookups pass a lowered name. The functions trust the
		// argument count that MakeBuiltinCall has checked: min and max read A[0] at once and avg
		// divides by N, which is why their minimum is 1. clamp and inrange take the value in the
		// middle, so clamp(0, 7, 5) is 5.
		static const std::unordered_map<std::string, FBuiltinInfo> Table = {
			{"abs", {1, 1, [](const double* A, int) { return std::fabs(A[0]); }}},
			{"acos", {1, 1, [](const double* A, int) { return std::acos(A[0]); }}},
			{"acosh", {1, 1, [](const double* A, int) { return std::acosh(A[0]); }}},
			{"asin", {1, 1, [](const double* A, int) { return std::asin(A[0]); }}},
			{"asinh", {1, 1, [](const double* A, int) { return std::asinh(A[0]); }}},
			{"atan", {1, 1, [](const double* A, int) { return std::atan(A[0]); }}},
			{"atanh", {1, 1, [](const double* A, int) { return std::atanh(A[0]); }}},
			{"atan2", {2, 2, [](const double* A, int) { return std::atan2(A[0], A[1]); }}},
			{"ceil", {1, 1, [](const double* A, int) { return std::ceil(A[0]); }}},
			{"cos", {1, 1, [](const double* A, int) { return std::cos(A[0]); }}},
			{"cosh", {1, 1, [](const double* A, int) { return std::cosh(A[0]); }}},
			{"cot", {1, 1, [](const double* A, int) { return 1.0 / std::tan(A[0]); }}},
			{"csc", {1, 1, [](const double* A, int) { return 1.0 / std::sin(A[0]); }}},
			{"sec", {1, 1, [](const double* A, int) { return 1.0 / std::cos(A[0]); }}},
			{"deg2rad", {1, 1, [](const double* A, int) { return A[0] * (M_PI / 180.0); }}},
			{"rad2deg", {1, 1, [](const double* A, int) { return A[0] * (180.0 / M_PI); }}},
			{"deg2grad", {1, 1, [](const double* A, int) { return A[0] * 10.0 / 9.0; }}},
			{"grad2deg", {1, 1, [](const double* A, int) { return A[0] * 9.0 / 10.0; }}},
			{"erf", {1, 1, [](const double* A, int) { return std::erf(A[0]); }}},
			{"erfc", {1, 1, [](const double* A, int) { return std::erfc(A[0]); }}},
			{"exp", {1, 1, [](const double* A, int) { return std::exp(A[0]); }}},
			{"expm1", {1, 1, [](const double* A, int) { return std::expm1(A[0]); }}},
			{"floor", {1, 1, [](const double* A, int) { return std::floor(A[0]); }}},
			{"frac", {1, 1, [](const double* A, int) { return A[0] - std::trunc(A[0]); }}},
			{"trunc", {1, 1, [](const double* A, int) { return std::trunc(A[0]); }}},
			{"log", {1, 1, [](const double* A, int) { return std::log(A[0]); }}},
			{"log10", {1, 1, [](const double* A, int) { return std::log10(A[0]); }}},
			{"log1p", {1, 1, [](const double* A, int) { return std::log1p(A[0]); }}},
			{"log2", {1, 1, [](const double* A, int) { return std::log2(A[0]); }}},
			{"logn", {2, 2, [](const double* A, int) { return std::log(A[0]) / std::log(A[1]); }}},
			{"ncdf", {1, 1, [](const double* A, int) { return NormalCdf(A[0]); }}},
			{"pow", {2, 2, [](const double* A, int) { return std::pow(A[0], A[1]); }}},
			{"root", {2, 2, [](const double* A, int) { return Root(A[0], A[1]); }}},
			{"round", {1, 1, [](const double* A, int) { return RoundHalfAway(A[0]); }}},
			{"roundn", {2, 2, [](const double* A, int)
				{
					// roundn(3.14159, 2) scales by 100, rounds 314.159 to 314 and gives 3.14. A
					// negative count rounds left of the point: roundn(1234, -2) gives 1200.
					const double P = std::pow(10.0, std::floor(A[1]));
					return RoundHalfAway(A[0] * P) / P;
				}}},
			{"sgn", {1, 1, [](const double* A, int) { return A[0] > 0 ? 1.0 : (A[0] < 0 ? -1.0 : 0.0); }}},
			{"sin", {1, 1, [](const double* A, int) { return std::sin(A[0]); }}},
			{"sinc", {1, 1, [](const double* A, int) { return A[0] != 0.0 ? std::sin(A[0]) / A[0] : 1.0; }}},
			{"sinh", {1, 1, [](const double* A, int) { return std::sinh(A[0]); }}},
			{"sqrt", {1, 1, [](const double* A, int) { return std::sqrt(A[0]); }}},
			{"tan", {1, 1, [](const double* A, int) { return std::tan(A[0]); }}},
			{"tanh", {1, 1, [](const double* A, int) { return std::tanh(A[0]); }}},
			{"hypot", {2, 2, [](const double* A, int) { return std::hypot(A[0], A[1]); }}},
			{"clamp", {3, 3, [](const double* A, int) { return A[1] < A[0] ? A[0] : (A[1] > A[2] ? A[2] : A[1]); }}},
			{"inrange", {3, 3, [](const double* A, int) { return B(A[0] <= A[1] && A[1] <= A[2]); }}},
			{"equal", {2, 2, [](const double* A, int) { return B(NearlyEqualRelative(A[0], A[1])); }}},
			{"not_equal", {2, 2, [](const double* A, int) { return B(!NearlyEqualRelative(A[0], A[1])); }}},
			{"not", {1, 1, [](const double* A, int) { return B(!IsTrue(A[0])); }}},
			{"min", {1, -1, [](const double* A, int N) { double R = A[0]; for (int I = 1; I < N; ++I) R = std::min(R, A[I]); return R; }}},
			{"max", {1, -1, [](const double* A, int N) { double R = A[0]; for (int I = 1; I < N; ++I) R = std::max(R, A[I]); return R; }}},
			{"sum", {1, -1, [](const double* A, int N) { double R = 0; for (int I = 0; I < N; ++I) R += A[I]; return R; }}},
			{"mul", {1, -1, [](const double* A, int N) { double R = 1; for (int I = 0; I < N; ++I) R *= A[I]; return R; }}},
			{"avg", {1, -1, [](const double* A, int N) { double R = 0; for (int I = 0; I < N; ++I) R += A[I]; return R / N; }}},
			{"mand", {1, -1, [](const double* A, int N) { for (int I = 0; I < N; ++I) if (!IsTrue(A[I])) return 0.0; return 1.0; }}},
			{"mor", {1, -1, [](const double* A, int N) { for (int I = 0; I < N; ++I) if (IsTrue(A[I])) return 1.0; return 0.0; }}},
			{"all_true", {1, -1, [](const double* A, int N) { for (int I = 0; I < N; ++I) if (!IsTrue(A[I])) return 0.0; return 1.0; }}},
			{"all_false", {1, -1, [](const double* A, int N) { for (int I = 0; I < N; ++I) if (IsTrue(A[I])) return 0.0; return 1.0; }}},
			{"any_true", {1, -1, [](const double* A, int N) { for (int I = 0; I < N; ++I) if (IsTrue(A[I])) return 1.0; return 0.0; }}},
			{"any_false", {1, -1, [](const double* A, int N) { for (int I = 0; I < N; ++I) if (!IsTrue(A[I])) return 1.0; return 0.0; }}},
			{"count", {1, -1, [](const double* A, int N) { double R = 0; for (int I = 0; I < N; ++I) R += IsTrue(A[I]) ? 1 : 0; return R; }}},
		};
		return Table;
	}

	// ---------------------------------------------------------------------------------------------
	// Nodes
	class FNumber final : public FNode
	{
	public:
		explicit FNumber(double V) : V(V) {}
		double Value() override { return V; }
		double V;
	};

	class FStringLiteral final : public FNode
	{
	public:
		explicit FStringLiteral(std::string S) : S(std::move(S)) {}
		bool IsString() const override { return true; }
		// String nodes answer NaN as a number; callers ask IsString first and use Str for the
		// content.
		double Value() override { return NaN; }
		std::string Str() override { return S; }
		std::string S;
	};

	class FVariable final : public FNode
	{
	public:
		explicit FVariable(double* P) : P(P) {}
		double Value() override { return *P; }
		double* P;
	};

	class FStringVariable final : public FNode
	{
	public:
		explicit FStringVariable(std::string* P) : P(P) {}
		bool IsString() const override { return true; }
		double Value() override { return NaN; }
		std::string Str() override { return *P; }
		std::string* P;
	};

	enum class EOp
	{
		Add, Sub, Mul, Div, Mod, Pow,
		Lt, Le, Gt, Ge, Eq, Ne,
		And, Or, Nand, Nor, Xor, Xnor,
		In, Like, ILike,
		Neg, Not,
	};

	// Comparisons are exact here, unlike the equal() built-in. Division by zero follows floating
	// point rules (1 / 0 is inf), and fmod keeps the sign of the left side, so -7 % 3 is -1.
	double Arith(EOp Op, double L, double R)
	{
		switch (Op)
		{
		case EOp::Add: return L + R;
		case EOp::Sub: return L - R;
		case EOp::Mul: return L * R;
		case EOp::Div: return L / R;
		case EOp::Mod: return std::fmod(L, R);
		case EOp::Pow: return std::pow(L, R);
		case EOp::Lt: return B(L < R);
		case EOp::Le: return B(L <= R);
		case EOp::Gt: return B(L > R);
		case EOp::Ge: return B(L >= R);
		case EOp::Eq: return B(L == R);
		case EOp::Ne: return B(L != R);
		case EOp::And: return B(IsTrue(L) && IsTrue(R));
		case EOp::Or: return B(IsTrue(L) || IsTrue(R));
		case EOp::Nand: return B(!(IsTrue(L) && IsTrue(R)));
		case EOp::Nor: return B(!(IsTrue(L) || IsTrue(R)));
		case EOp::Xor: return B(IsTrue(L) != IsTrue(R));
		case EOp::Xnor: return B(IsTrue(L) == IsTrue(R));
		default: return NaN;
		}
	}

	// The operator is a template argument, so each instantiation settles at compile time which
	// branch of Value it contains.
	template <EOp Op>
	class FBinary final : public FNode
	{
	public:
		FBinary(FNode* L, FNode* R) : L(L), R(R) {}
		double Value() override
		{
			if constexpr (Op == EOp::And)
			{
				// The right side is not evaluated when the left one decides, so an assignment
				// there may not run. Other operators, nand and nor included, evaluate both sides.
				return B(IsTrue(L->Value()) && IsTrue(R->Value()));
			}
			else if constexpr (Op == EOp::Or)
			{
				return B(IsTrue(L->Value()) || IsTrue(R->Value()));
			}
			else
			{
				return Arith(Op, L->Value(), R->Value());
			}
		}
		FNode* L;
		FNode* R;
	};

	class FUnary final : public FNode
	{
	public:
		FUnary(EOp Op, FNode* C) : Op(Op), C(C) {}
		double Value() override { return Op == EOp::Neg ? -C->Value() : B(!IsTrue(C->Value())); }
		EOp Op;
		FNode* C;
	};

	class FStringCompare final : public FNode
	{
	public:
		FStringCompare(EOp Op, FNode* L, FNode* R) : Op(Op), L(L), R(R) {}
		double Value() override
		{
			// Strings compare by bytes, so 'B' < 'a' is true. For In the left text is searched
			// inside the right one: 'b' in 'abc' is 1.
			const std::string A = L->Str();
			const std::string Bs = R->Str();
			switch (Op)
			{
			case EOp::Lt: return B(A < Bs);
			case EOp::Le: return B(A <= Bs);
			case EOp::Gt: return B(A > Bs);
			case EOp::Ge: return B(A >= Bs);
			case EOp::Eq: return B(A == Bs);
			case EOp::Ne: return B(A != Bs);
			case EOp::In: return B(Bs.find(A) != std::string::npos);
			case EOp::Like: return B(WildcardMatch(A, Bs, false));
			case EOp::ILike: return B(WildcardMatch(A, Bs, true));
			default: return NaN;
			}
		}
		EOp Op;
		FNode* L;
		FNode* R;
	};

	class FStringInRange final : public FNode
	{
	public:
		FStringInRange(FNode* Lo, FNode* X, FNode* Hi) : Lo(Lo), X(X), Hi(Hi) {}
		double Value() override
		{
			const std::string V = X->Str();
			return B(Lo->Str() <= V && V <= Hi->Str());
		}
		FNode* Lo;
		FNode* X;
		FNode* Hi;
	};

	class FConcat final : public FNode
	{
	public:
		FConcat(FNode* L, FNode* R) : L(L), R(R) {}
		bool IsString() const override { return true; }
		double Value() override { return NaN; }
		std::string Str() override { return L->Str() + R->Str(); }
		FNode* L;
		FNode* R;
	};

	class FBuiltinCall final : public FNode
	{
	public:
		// this->Args is needed because the parameter of the same name has been moved from by then.
		// It also relies on Args being declared before Values, since members are initialized in
		// that order.
		FBuiltinCall(FBuiltin Fn, std::vector<FNode*> Args) : Fn(Fn), Args(std::move(Args)), Values(this->Args.size()) {}
		double Value() override
		{
			for (size_t I = 0; I < Args.size(); ++I)
			{
				Values[I] = Args[I]->Value();
			}
			return Fn(Values.data(), static_cast<int>(Values.size()));
		}
		FBuiltin Fn;
		std::vector<FNode*> Args;
		// Sized once and refilled on each evaluation, so a call allocates nothing for its
		// arguments. One tree must therefore not be evaluated by two threads at a time.
		std::vector<double> Values;
	};

	class FUserCall final : public FNode
	{
	public:
		// The extra slot keeps Values.data() pointing at real storage for a function without
		// arguments.
		FUserCall(const FNumericFunction* Fn, std::vector<FNode*> Args) : Fn(Fn), Args(std::move(Args)), Values(this->Args.size() + 1) {}
		double Value() override
		{
			for (size_t I = 0; I < Args.size(); ++I)
			{
				Values[I] = Args[I]->Value();
			}
			return (*Fn)(Values.data());
		}
		const FNumericFunction* Fn;
		std::vector<FNode*> Args;
		std::vector<double> Values;
	};

	class FStringCall final : public FNode
	{
	public:
		explicit FStringCall(const FStringFunction* Fn) : Fn(Fn) {}
		bool IsString() const override { return true; }
		double Value() override { return NaN; }
		std::string Str() override { return (*Fn)(); }
		const FStringFunction* Fn;
	};

	// Ternary, if(c, a, b) and if statements; a missing else answers NaN (or "" for strings).
	class FConditional final : public FNode
	{
	public:
		FConditional(FNode* C, FNode* T, FNode* F, bool bString) : C(C), T(T), F(F), bString(bString) {}
		bool IsString() const override { return bString; }
		double Value() override
		{
			// The other branch is not evaluated, so its assignments do not happen.
			FNode* Branch = IsTrue(C->Value()) ? T : F;
			if (Branch == nullptr)
			{
				return NaN;
			}
			if (bString)
			{
				// The string is built only for the effects of evaluating it; as a number it has no
				// value.
				Branch->Str();
				return NaN;
			}
			return Branch->Value();
		}
		std::string Str() override
		{
			FNode* Branch = IsTrue(C->Value()) ? T : F;
			return Branch ? Branch->Str() : std::string();
		}
		FNode* C;
		FNode* T;
		FNode* F;
		bool bString;
	};

	// Statements in order; the last one gives the value.
	class FSequence final : public FNode
	{
	public:
		explicit FSequence(std::vector<FNode*> Items) : Items(std::move(Items)) {}
		// back() needs at least one item; ParseStatements makes a sequence only from two or more.
		bool IsString() const override { return Items.back()->IsString(); }
		double Value() override
		{
			for (size_t I = 0; I + 1 < Items.size(); ++I)
			{
				RunForEffect(Items[I]);
			}
			return Items.back()->Value();
		}
		std::string Str() override
		{
			for (size_t I = 0; I + 1 < Items.size(); ++I)
			{
				RunForEffect(Items[I]);
			}
			return Items.back()->Str();
		}
		// A string statement has to run through Str: Value of a concatenation answers NaN without
		// touching its operands, so an assignment inside it would be lost.
		static void RunForEffect(FNode* N)
		{
			if (N->IsString())
			{
				N->Str();
			}
			else
			{
				N->Value();
			}
		}
		std::vector<FNode*> Items;
	};

	class FAssign final : public FNode
	{
	public:
		FAssign(double* P, EOp Op, bool bPlain, FNode* R) : P(P), Op(Op), bPlain(bPlain), R(R) {}
		double Value() override
		{
			// The right side runs before the target is read. With x at 1, "x += (x := 3)" first
			// sets x to 3 and then stores 6.
			const double V = R->Value();
			*P = bPlain ? V : Arith(Op, *P, V);
			return *P;
		}
		double* P;
		EOp Op;
		bool bPlain;
		FNode* R;
	};

	class FStringAssign final : public FNode
	{
	public:
		FStringAssign(std::string* P, bool bAppend, FNode* R) : P(P), bAppend(bAppend), R(R) {}
		bool IsString() const override { return true; }
		double Value() override
		{
			// The assignment happens in Str, so asking for a number still performs it.
			Str();
			return NaN;
		}
		std::string Str() override
		{
			std::string V = R->Str();
			if (bAppend)
			{
				*P += V;
			}
			else
			{
				*P = std::move(V);
			}
			return *P;
		}
		std::string* P;
		bool bAppend;
		FNode* R;
	};

	// ---------------------------------------------------------------------------------------------
	// Recursive-descent parser over the token list.
	class FCompiler
	{
	public:
		FCompiler(const std::vector<FToken>& Tokens, FExpression& Expression, const FParserSettings& Settings,
			std::vector<std::string>& Used)
			: Tokens(Tokens), Expression(Expression), Settings(Settings), Used(Used), MaxDepth(MaxNestingSetting.Get()),
			  MaxTreeHeight(MaxTreeHeightSetting.Get())
		{
		}

		FNode* ParseProgram()
		{
			FNode* Root = ParseStatements(/*bBlock*/ false);
			// ParseStatements stops at a closing bracket or a comma without failing, so the stray
			// bracket of "1)" is caught here.
			if (Root && Peek().Kind != FToken::EKind::End)
			{
				return Fail("Invalid token '" + Peek().Text + "'");
			}
			return Root;
		}

		std::string Error;
		// Owns every node made, including those that folding has replaced. The pointers passed
		// between parse functions do not own anything, so a failed parse needs no cleanup.
		std::vector<std::unique_ptr<FNode>> Pool;

	private:
		const std::vector<FToken>& Tokens;
		FExpression& Expression;
		const FParserSettings& Settings;
		std::vector<std::string>& Used;
		size_t Pos = 0;
		int Depth = 0;
		// The limits of this compile, read as it begins.
		const int MaxDepth;
		const int MaxTreeHeight;

		// Gives the level back on whichever return leaves the function. ParseExpression,
		// ParseUnary and ParseIf share the count, so one pair of brackets costs two levels: n
		// nested pairs around x reach 2n + 2, and the default limit of 250 allows 124.
		struct FDepthGuard
		{
			explicit FDepthGuard(int& D) : D(D) { ++D; }
			~FDepthGuard() { --D; }
			int& D;
		};

		const FToken& Peek(size_t Ahead = 0) const
		{
			// Looking past the end gives the last token, which is End after a successful Tokenize,
			// so lookahead needs no range check.
			const size_t I = std::min(Pos + Ahead, Tokens.size() - 1);
			return Tokens[I];
		}
		bool IsOp(const char* Op, size_t Ahead = 0) const
		{
			const FToken& T = Peek(Ahead);
			return T.Kind == FToken::EKind::Operator && T.Text == Op;
		}
		bool IsWord(const char* Word, size_t Ahead = 0) const
		{
			const FToken& T = Peek(Ahead);
			// The token is lowered but Word is not, so callers have to pass lower case.
			return T.Kind == FToken::EKind::Symbol && Lower(T.Text) == Word;
		}
		bool Accept(const char* Op)
		{
			if (IsOp(Op))
			{
				++Pos;
				return true;
			}
			return false;
		}

		FNode* Fail(const std::string& Message)
		{
			// The first message is kept because it comes from the innermost failure; callers
			// further up may fail again with a vaguer one.
			if (Error.empty())
			{
				Error = "ERR: " + Message + " at position " + std::to_string(Peek().Begin);
			}
			return nullptr;
		}

		// Every node is made here: it gets the height of its tallest operand plus one, and a node
		// taller than the limit fails the compile (null).
		template <typename T, typename... TArgs>
		FNode* Make(TArgs&&... Args)
		{
			int Height = 1;
			(RaiseHeight(Height, Args), ...);
			if (Height > MaxTreeHeight)
			{
				return Fail("Expression nested too deeply (more than " + std::to_string(MaxTreeHeight) + " levels)");
			}
			Pool.push_back(std::make_unique<T>(std::forward<TArgs>(Args)...));
			FNode* Made = Pool.back().get();
			// Height 1 is left out of the map, as HeightOf assumes it for a missing node. In "x +
			// y * 2" the product gets 2 and the sum 3.
			if (Height > 1)
			{
				Heights[Made] = Height;
			}
			return Made;
		}

		int HeightOf(const FNode* N) const
		{
			const auto Found = Heights.find(N);
			return Found == Heights.end() ? 1 : Found->second;
		}

		// Counts operands passed as a node pointer or a vector of node pointers and ignores other
		// arguments. A node type that takes its children in another form needs a case here, or its
		// tree would escape the height limit.
		template <typename TArg>
		void RaiseHeight(int& Height, const TArg& Arg) const
		{
			if constexpr (std::is_convertible_v<const TArg&, const FNode*>)
			{
				if (Arg != nullptr)
				{
					Height = std::max(Height, HeightOf(Arg) + 1);
				}
			}
			else if constexpr (std::is_same_v<std::decay_t<TArg>, std::vector<FNode*>>)
			{
				for (const FNode* N : Arg)
				{
					Height = std::max(Height, HeightOf(N) + 1);
				}
			}
		}

		// Keyed by address, which is sound because Pool frees no node while the compile runs.
		std::unordered_map<const FNode*, int> Heights;

		static bool IsConstantNode(FNode* N) { return dynamic_cast<FNumber*>(N) != nullptr || dynamic_cast<FStringLiteral*>(N) != nullptr; }

		// Replaces a numeric node made of constants only by its value.
		FNode* Fold(FNode* N)
		{
			// Null passes through, so a failed Make can be handed straight in. Strings are
			// returned unfolded; MakeBinary folds constant concatenations itself.
			if (N == nullptr || N->IsString())
			{
				return N;
			}
			// The value keeps the height of what it stands for: the limit is on what was written.
			FNode* Folded = Make<FNumber>(N->Value());
			// So 2 * 3 becomes the number 6 with height 2, and x + 2 * 3 has height 3.
			Heights[Folded] = HeightOf(N);
			return Folded;
		}

		// statements: stmt (';' stmt)* [';']
		FNode* ParseStatements(bool bBlock)
		{
			std::vector<FNode*> Items;
			while (true)
			{
				// These tokens end the list but stay unread, as the caller has to check for the
				// one it expects.
				if (Peek().Kind == FToken::EKind::End || IsOp("}") || IsOp(")") || IsOp("]") || IsOp(","))
				{
					break;
				}
				// Empty statements are skipped, so "x;;y" and a trailing ';' are accepted.
				if (Accept(";"))
				{
					continue;
				}
				FNode* S = ParseExpression();
				if (!S)
				{
					return nullptr;
				}
				Items.push_back(S);
				// An if statement takes the ';' that ends its branch.
				const bool bEndedBySemicolon = Pos > 0 && Tokens[Pos - 1].Kind == FToken::EKind::Operator && Tokens[Pos - 1].Text == ";";
				// After "if (a) 1; else 2; x" ParseIf has already consumed the second ';'. Without
				// the check on the previous token the loop would stop there and x would be an
				// invalid token.
				if (!Accept(";") && !bEndedBySemicolon)
				{
					break;
				}
			}
			if (Items.empty())
			{
				return Fail(bBlock ? "Empty block" : "Empty expression");
			}
			// A single statement is returned as it is, so brackets around one expression add no
			// height and keep a constant foldable.
			return Items.size() == 1 ? Items[0] : Make<FSequence>(std::move(Items));
		}

		FNode* ParseExpression()
		{
			FDepthGuard Guard(Depth);
			if (Depth > MaxDepth)
			{
				return Fail("Expression nested too deeply");
			}
			return ParseAssignment();
		}

		FNode* ParseAssignment()
		{
			const FToken& T = Peek();
			static const char* AssignOps[] = {":=", "+=", "-=", "*=", "/=", "%="};
			// Two tokens decide: a name directly followed by an assignment operator. A target is
			// thus recognized only at the start of an expression, so "a + b := 2" is an error.
			if (T.Kind == FToken::EKind::Symbol && Peek(1).Kind == FToken::EKind::Operator)
			{
				for (const char* Op : AssignOps)
				{
					if (Peek(1).Text != Op)
					{
						continue;
					}
					if (!Settings.bAssignments)
					{
						return Fail("Assignment operator '" + std::string(Op) + "' is disabled");
					}
					const std::string Name = T.Text;
					Pos += 2;
					// The right side is a whole expression again, so "a := b := 2" sets both.
					FNode* R = ParseExpression();
					if (!R)
					{
						return nullptr;
					}
					return MakeAssignment(Name, Op, R);
				}
			}
			return ParseTernary();
		}

		FNode* MakeAssignment(const std::string& Name, const std::string& Op, FNode* R)
		{
			const FSymbolTable::FEntry* Entry = Lookup(Name);
			if (Entry == nullptr && Settings.bResolveUnknownSymbols && !IsReservedName(Name))
			{
				// The right side has been parsed already, so its type decides what kind of
				// variable the unknown name becomes: "s := 'a'" makes a string variable.
				Entry = ResolveUnknown(Name, R->IsString());
			}
			if (Entry == nullptr)
			{
				return Fail("Undefined symbol: '" + Name + "'");
			}
			NoteUsed(Name);
			if (Entry->Kind == FSymbolTable::FEntry::EKind::Variable)
			{
				if (R->IsString())
				{
					return Fail("Cannot assign a string to the variable '" + Name + "'");
				}
				// The operation beside ":=" only fills the table, as FAssign ignores it when
				// bPlain is set.
				static const std::map<std::string, EOp> Ops = {
					{":=", EOp::Add}, {"+=", EOp::Add}, {"-=", EOp::Sub}, {"*=", EOp::Mul}, {"/=", EOp::Div}, {"%=", EOp::Mod}};
				return Make<FAssign>(Entry->Number.get(), Ops.at(Op), Op == ":=", R);
			}
			if (Entry->Kind == FSymbolTable::FEntry::EKind::StringVariable)
			{
				if (!R->IsString() || (Op != ":=" && Op != "+="))
				{
					return Fail("Invalid string assignment to '" + Name + "'");
				}
				return Make<FStringAssign>(Entry->Text.get(), Op == "+=", R);
			}
			return Fail("Cannot assign to '" + Name + "'");
		}

		FNode* ParseTernary()
		{
			FNode* C = ParseBinary(0);
			if (!C || !IsOp("?"))
			{
				return C;
			}
			++Pos;
			// Both branches are whole expressions, so conditionals nest to the right: "a ? 1 : b ?
			// 2 : 3" tests b only when a is 0.
			FNode* T = ParseExpression();
			if (!T)
			{
				return nullptr;
			}
			if (!Accept(":"))
			{
				return Fail("Expected ':' of a conditional");
			}
			FNode* F = ParseExpression();
			if (!F)
			{
				return nullptr;
			}
			return MakeConditional(C, T, F);
		}

		FNode* MakeConditional(FNode* C, FNode* T, FNode* F)
		{
			if (C->IsString())
			{
				return Fail("A condition must be a number");
			}
			const bool bString = T->IsString();
			// The types are compared before the constant case below, so a branch that would be
			// dropped still has to match.
			if (F && F->IsString() != bString)
			{
				return Fail("The branches of a conditional differ in type");
			}
			if (IsConstantNode(C))
			{
				// A constant condition picks its branch during the compile. Variables named in the
				// dropped branch remain in the used list, since they were noted while parsing.
				return IsTrue(C->Value()) ? T : (F ? F : Make<FNumber>(NaN));
			}
			return Make<FConditional>(C, T, F, bString);
		}

		// Binary operators by level, loosest first.
		struct FLevelOp
		{
			const char* Text;
			bool bWord;
			EOp Op;
		};

		static const std::vector<std::vector<FLevelOp>>& Levels()
		{
			// The index is the binding strength, so 1 + 2 * 3 is 7. Comparisons share one level
			// and group from the left: 3 > 2 > 1 is (3 > 2) > 1, which is 0. '=' compares just
			// like '=='. '^' is missing because ParsePower binds it more tightly than a sign.
			static const std::vector<std::vector<FLevelOp>> L = {
				{{"or", true, EOp::Or}, {"|", false, EOp::Or}, {"nor", true, EOp::Nor}, {"xor", true, EOp::Xor}, {"xnor", true, EOp::Xnor}},
				{{"and", true, EOp::And}, {"&", false, EOp::And}, {"nand", true, EOp::Nand}},
				{{"in", true, EOp::In}, {"like", true, EOp::Like}, {"ilike", true, EOp::ILike}},
				{{"<", false, EOp::Lt}, {"<=", false, EOp::Le}, {">", false, EOp::Gt}, {">=", false, EOp::Ge}, {"==", false, EOp::Eq},
					{"=", false, EOp::Eq}, {"!=", false, EOp::Ne}, {"<>", false, EOp::Ne}},
				{{"+", false, EOp::Add}, {"-", false, EOp::Sub}},
				{{"*", false, EOp::Mul}, {"/", false, EOp::Div}, {"%", false, EOp::Mod}},
			};
			return L;
		}

		const FLevelOp* MatchLevelOp(size_t Level) const
		{
			const FToken& T = Peek();
			for (const FLevelOp& Op : Levels()[Level])
			{
				// Word operators have to be Symbol tokens, so the quoted string 'and' is not taken
				// for one.
				if (Op.bWord ? (T.Kind == FToken::EKind::Symbol && Lower(T.Text) == Op.Text)
							 : (T.Kind == FToken::EKind::Operator && T.Text == Op.Text))
				{
					return &Op;
				}
			}
			return nullptr;
		}

		// A token that starts an operand right after a number or a closing bracket: an implicit
		// product (2x, 2(x), (x)(y)).
		bool StartsImplicitProduct() const
		{
			if (Pos == 0)
			{
				return false;
			}
			const FToken& Prev = Tokens[Pos - 1];
			const bool bAfterOperand = Prev.Kind == FToken::EKind::Number || (Prev.Kind == FToken::EKind::Operator && Prev.Text == ")");
			if (!bAfterOperand)
			{
				return false;
			}
			const FToken& T = Peek();
			if (T.Kind == FToken::EKind::Symbol)
			{
				return !IsOperatorWord(Lower(T.Text));
			}
			if (T.Kind == FToken::EKind::Operator && T.Text == "(")
			{
				return true;
			}
			// A number continues a product only after a bracket: "(2)3" is 6, while "2 3" is left
			// to fail as an invalid token.
			return T.Kind == FToken::EKind::Number && Prev.Kind == FToken::EKind::Operator;
		}

		FNode* ParseBinary(size_t Level)
		{
			if (Level >= Levels().size())
			{
				return ParseUnary();
			}
			FNode* L = ParseBinary(Level + 1);
			while (L)
			{
				const FLevelOp* Op = MatchLevelOp(Level);
				EOp Code;
				if (Op)
				{
					++Pos;
					Code = Op->Op;
				}
				else if (Level + 1 == Levels().size() && StartsImplicitProduct())
				{
					// No token is consumed, since the product has no sign of its own. It ranks
					// with '*' and '/', so 1/2x is (1/2) * x, while 2x^2 squares x first.
					Code = EOp::Mul;
				}
				else
				{
					break;
				}
				// The right side comes from the next tighter level and the loop continues with the
				// result on the left, so 10 - 3 - 2 is 5.
				FNode* R = ParseBinary(Level + 1);
				if (!R)
				{
					return nullptr;
				}
				L = MakeBinary(Code, L, R);
			}
			return L;
		}

		FNode* MakeBinary(EOp Op, FNode* L, FNode* R)
		{
			const bool bLs = L->IsString();
			const bool bRs = R->IsString();
			if (bLs || bRs)
			{
				if (!(bLs && bRs))
				{
					return Fail("Operands of different types (a string and a number)");
				}
				if (Op == EOp::Add)
				{
					FNode* N = Make<FConcat>(L, R);
					if (N && IsConstantNode(L) && IsConstantNode(R))
					{
						// Fold leaves strings alone, so a concatenation of two literals is joined
						// here; it too keeps the height of what was written.
						FNode* Folded = Make<FStringLiteral>(N->Str());
						Heights[Folded] = HeightOf(N);
						return Folded;
					}
					return N;
				}
				switch (Op)
				{
				case EOp::Lt: case EOp::Le: case EOp::Gt: case EOp::Ge: case EOp::Eq: case EOp::Ne:
				case EOp::In: case EOp::Like: case EOp::ILike:
				{
					FNode* N = Make<FStringCompare>(Op, L, R);
					return IsConstantNode(L) && IsConstantNode(R) ? Fold(N) : N;
				}
				default:
					return Fail("Invalid operator for strings");
				}
			}
			if (Op == EOp::In || Op == EOp::Like || Op == EOp::ILike)
			{
				return Fail("Operator needs strings");
			}
			FNode* N = nullptr;
			// Op is known only at run time while FBinary needs it as a template argument, hence
			// one case for each operator.
			switch (Op)
			{
			case EOp::Add: N = Make<FBinary<EOp::Add>>(L, R); break;
			case EOp::Sub: N = Make<FBinary<EOp::Sub>>(L, R); break;
			case EOp::Mul: N = Make<FBinary<EOp::Mul>>(L, R); break;
			case EOp::Div: N = Make<FBinary<EOp::Div>>(L, R); break;
			case EOp::Mod: N = Make<FBinary<EOp::Mod>>(L, R); break;
			case EOp::Pow: N = Make<FBinary<EOp::Pow>>(L, R); break;
			case EOp::Lt: N = Make<FBinary<EOp::Lt>>(L, R); break;
			case EOp::Le: N = Make<FBinary<EOp::Le>>(L, R); break;
			case EOp::Gt: N = Make<FBinary<EOp::Gt>>(L, R); break;
			case EOp::Ge: N = Make<FBinary<EOp::Ge>>(L, R); break;
			case EOp::Eq: N = Make<FBinary<EOp::Eq>>(L, R); break;
			case EOp::Ne: N = Make<FBinary<EOp::Ne>>(L, R); break;
			case EOp::And: N = Make<FBinary<EOp::And>>(L, R); break;
			case EOp::Or: N = Make<FBinary<EOp::Or>>(L, R); break;
			case EOp::Nand: N = Make<FBinary<EOp::Nand>>(L, R); break;
			case EOp::Nor: N = Make<FBinary<EOp::Nor>>(L, R); break;
			case EOp::Xor: N = Make<FBinary<EOp::Xor>>(L, R); break;
			case EOp::Xnor: N = Make<FBinary<EOp::Xnor>>(L, R); break;
			default: return Fail("Invalid operator");
			}
			return IsConstantNode(L) && IsConstantNode(R) ? Fold(N) : N;
		}

		// unary: ('-' | '+') unary | power
		FNode* ParseUnary()
		{
			// A row of signs such as "----x" recurses here without passing ParseExpression, so it
			// needs a guard of its own.
			FDepthGuard Guard(Depth);
			if (Depth > MaxDepth)
			{
				return Fail("Expression nested too deeply");
			}
			if (IsOp("-") || IsOp("+"))
			{
				const bool bNeg = IsOp("-");
				++Pos;
				// The sign applies to the whole power, so -2^2 is -4.
				FNode* C = ParseUnary();
				if (!C)
				{
					return nullptr;
				}
				if (C->IsString())
				{
					return Fail("A sign needs a number");
				}
				if (!bNeg)
				{
					return C;
				}
				// A negated literal stays a number node, so expressions such as -5 + 2 can still
				// be folded.
				if (auto* Num = dynamic_cast<FNumber*>(C))
				{
					return Make<FNumber>(-Num->V);
				}
				return Make<FUnary>(EOp::Neg, C);
			}
			return ParsePower();
		}

		// power: primary ['^' unary] (right-associative; the exponent may carry its own sign)
		FNode* ParsePower()
		{
			FNode* Base = ParsePrimary();
			if (!Base || !IsOp("^"))
			{
				return Base;
			}
			++Pos;
			// Going back to ParseUnary gives the grouping and the sign: 2^3^2 is 2^9 = 512, and
			// 2^-1 is 0.5.
			FNode* Exponent = ParseUnary();
			if (!Exponent)
			{
				return nullptr;
			}
			return MakeBinary(EOp::Pow, Base, Exponent);
		}

		FNode* ParseGroup(const char* Close)
		{
			// The three kinds of brackets behave alike and may hold several statements, the last
			// giving the value: "(x := 2; x + 1)" is 3.
			FNode* Inner = ParseStatements(false);
			if (!Inner)
			{
				return nullptr;
			}
			if (!Accept(Close))
			{
				return Fail(std::string("Expected '") + Close + "'");
			}
			return Inner;
		}

		FNode* ParsePrimary()
		{
			const FToken& T = Peek();
			switch (T.Kind)
			{
			case FToken::EKind::Number:
			{
				++Pos;
				double V = 0.0;
				const char* Begin = T.Text.data();
				const char* End = Begin + T.Text.size();
				const auto Result = std::from_chars(Begin, End, V);
				if (Result.ec == std::errc::result_out_of_range)
				{
					// from_chars leaves V unchanged when out of range: overflow is inf, underflow 0.
					const auto EPos = T.Text.find_first_of("eE");
					const bool bNegExp = EPos != std::string::npos && EPos + 1 < T.Text.size() && T.Text[EPos + 1] == '-';
					// So 1e999 reads as inf and 1e-999 as 0.
					V = bNegExp ? 0.0 : std::numeric_limits<double>::infinity();
				}
				else if (Result.ec != std::errc() || Result.ptr != End)
				{
					// Steps back because Fail reports the position of the current token, which
					// should be the number itself.
					--Pos;
					return Fail("Invalid number '" + T.Text + "'");
				}
				return Make<FNumber>(V);
			}
			case FToken::EKind::String:
				++Pos;
				return Make<FStringLiteral>(T.Text);
			case FToken::EKind::Operator:
				if (T.Text == "(")
				{
					++Pos;
					return ParseGroup(")");
				}
				if (T.Text == "[")
				{
					++Pos;
					return ParseGroup("]");
				}
				if (T.Text == "{")
				{
					++Pos;
					return ParseGroup("}");
				}
				if (T.Text == "!")
				{
					++Pos;
					// '!' takes a unary operand, so "!a == b" compares !a with b.
					FNode* C = ParseUnary();
					return C ? MakeNot(C) : nullptr;
				}
				return Fail("Unexpected '" + T.Text + "'");
			case FToken::EKind::Symbol:
				return ParseSymbol();
			case FToken::EKind::End:
				return Fail("Unexpected end of expression");
			default:
				return Fail("Invalid token");
			}
		}

		FNode* MakeNot(FNode* C)
		{
			if (C->IsString())
			{
				return Fail("not() needs a number");
			}
			if (IsConstantNode(C))
			{
				return Make<FNumber>(B(!IsTrue(C->Value())));
			}
			return Make<FUnary>(EOp::Not, C);
		}

		// Checks brackets and commas only; the caller checks count and types. On false the message
		// has been recorded and Args may be partly filled.
		bool ParseArguments(std::vector<FNode*>& Args)
		{
			if (!Accept("("))
			{
				Fail("Expected '('");
				return false;
			}
			if (Accept(")"))
			{
				return true;
			}
			while (true)
			{
				// An argument may hold several statements and ends at a comma or a bracket, so
				// "f(a := 1; a, 2)" has two arguments.
				FNode* A = ParseStatements(false);
				if (!A)
				{
					return false;
				}
				Args.push_back(A);
				if (Accept(")"))
				{
					return true;
				}
				if (!Accept(","))
				{
					Fail("Expected ',' or ')'");
					return false;
				}
			}
		}

		// if (c) a [;] [else b [;]]  or  if (c, a, b)
		FNode* ParseIf()
		{
			// "else if" chains recurse here.
			FDepthGuard Guard(Depth);
			if (Depth > MaxDepth)
			{
				return Fail("Expression nested too deeply");
			}
			++Pos; // if
			if (!Accept("("))
			{
				return Fail("Expected '(' after if");
			}
			FNode* C = ParseExpression();
			if (!C)
			{
				return nullptr;
			}
			// A comma after the condition marks the function form, which needs both values; the
			// statement form may leave out the else.
			if (Accept(","))
			{
				FNode* T = ParseExpression();
				if (!T || !Accept(","))
				{
					return T ? Fail("Expected ',' of if") : nullptr;
				}
				FNode* F = ParseExpression();
				if (!F || !Accept(")"))
				{
					return F ? Fail("Expected ')' of if") : nullptr;
				}
				return MakeConditional(C, T, F);
			}
			if (!Accept(")"))
			{
				return Fail("Expected ')' of if");
			}
			FNode* T = ParseBranch();
			if (!T)
			{
				return nullptr;
			}
			FNode* F = nullptr;
			// The ';' is taken only if an else follows. Otherwise it stays for ParseStatements,
			// where it separates this statement from the next.
			const bool bSemicolon = IsOp(";") && IsWord("else", 1);
			if (IsWord("else") || bSemicolon)
			{
				Pos += bSemicolon ? 2 : 1;
				// An "else if" becomes a conditional nested in the else branch.
				F = IsWord("if") ? ParseIf() : ParseBranch();
				if (!F)
				{
					return nullptr;
				}
				Accept(";");
			}
			return MakeConditional(C, T, F);
		}

		FNode* ParseBranch()
		{
			if (Accept("{"))
			{
				return ParseGroup("}");
			}
			return ParseExpression(); // a following "; else" is taken by the caller
		}

		const FSymbolTable::FEntry* Lookup(const std::string& Name) const
		{
			// Registered tables come first, in the order of the list, and the expression's own
			// symbols last, so a local name cannot hide a registered one.
			for (FSymbolTable* Table : Expression.GetSymbolTables())
			{
				if (const FSymbolTable::FEntry* E = Table->Find(Name))
				{
					return E;
				}
			}
			if (FSymbolTable* Local = Expression.GetLocalSymbols())
			{
				return Local->Find(Name);
			}
			return nullptr;
		}

		const FSymbolTable::FEntry* ResolveUnknown(const std::string& Name, bool bString)
		{
			if (!IsValidSymbolName(Name))
			{
				return nullptr;
			}
			// The new variable goes into the expression's own table, so the registered tables stay
			// unchanged and its cell lives as long as the nodes pointing to it.
			FSymbolTable& Local = Expression.MakeLocalSymbols();
			if (bString)
			{
				Local.CreateStringVariable(Name);
			}
			else
			{
				Local.CreateVariable(Name);
			}
			return Local.Find(Name);
		}

		void NoteUsed(const std::string& Name)
		{
			// Names differing only in case are one symbol, so a name is listed once, in its first
			// spelling and in order of first use.
			const std::string L = Lower(Name);
			for (const std::string& U : Used)
			{
				if (Lower(U) == L)
				{
					return;
				}
			}
			Used.push_back(Name);
		}

		FNode* ParseSymbol()
		{
			const FToken& T = Peek();
			const std::string Name = T.Text;
			const std::string L = Lower(Name);
			if (L == "true" || L == "false")
			{
				++Pos;
				return Make<FNumber>(L == "true" ? 1.0 : 0.0);
			}
			if (L == "if")
			{
				return ParseIf();
			}
			if (L == "not" && IsOp("(", 1))
			{
				++Pos;
				std::vector<FNode*> Args;
				if (!ParseArguments(Args))
				{
					return nullptr;
				}
				if (Args.size() != 1)
				{
					return Fail("not() takes one argument");
				}
				return MakeNot(Args[0]);
			}
			if (L == "inrange" && IsOp("(", 1))
			{
				++Pos;
				std::vector<FNode*> Args;
				if (!ParseArguments(Args))
				{
					return nullptr;
				}
				if (Args.size() != 3)
				{
					return Fail("inrange() takes three arguments");
				}
				// Three strings are compared as text. A mix of strings and numbers goes on to
				// MakeBuiltinCall, which rejects it.
				if (Args[0]->IsString() && Args[1]->IsString() && Args[2]->IsString())
				{
					return Make<FStringInRange>(Args[0], Args[1], Args[2]);
				}
				return MakeBuiltinCall(L, Builtins().at("inrange"), Args);
			}
			// Runs before the name is looked up, so "v[0]" is reported as an unsupported feature
			// even when v is unknown.
			if (FNode* LeftOut = FailOnLeftOutFeature(Name, L))
			{
				return LeftOut;
			}
			const auto Builtin = Builtins().find(L);
			if (Builtin != Builtins().end() && IsOp("(", 1))
			{
				++Pos;
				std::vector<FNode*> Args;
				if (!ParseArguments(Args))
				{
					return nullptr;
				}
				return MakeBuiltinCall(L, Builtin->second, Args);
			}

			const FSymbolTable::FEntry* Entry = Lookup(Name);
			// A name followed by '(' is not created, so a call to an unknown function fails
			// instead of quietly becoming a variable.
			if (Entry == nullptr && Settings.bResolveUnknownSymbols && !IsReservedName(Name) && !IsOp("(", 1))
			{
				Entry = ResolveUnknown(Name, false);
			}
			if (Entry == nullptr)
			{
				return Fail("Undefined symbol: '" + Name + "'");
			}
			++Pos;
			switch (Entry->Kind)
			{
			case FSymbolTable::FEntry::EKind::Constant:
				// A constant is copied in as a number, so pi * 2 can be folded, and the compiled
				// tree does not depend on the table entry.
				return Make<FNumber>(*Entry->Number);
			case FSymbolTable::FEntry::EKind::Variable:
				NoteUsed(Name);
				return Make<FVariable>(Entry->Number.get());
			case FSymbolTable::FEntry::EKind::StringVariable:
				NoteUsed(Name);
				return Make<FStringVariable>(Entry->Text.get());
			case FSymbolTable::FEntry::EKind::StringFunction:
			{
				// The brackets are optional for string functions, and also for numeric functions
				// without arguments further down.
				if (Accept("("))
				{
					if (!Accept(")"))
					{
						return Fail("'" + Name + "' takes no arguments");
					}
				}
				return Make<FStringCall>(&Entry->StringFn);
			}
			case FSymbolTable::FEntry::EKind::Function:
			{
				std::vector<FNode*> Args;
				if (IsOp("("))
				{
					if (!ParseArguments(Args))
					{
						return nullptr;
					}
				}
				else if (Entry->Arity != 0)
				{
					return Fail("Expected '(' after '" + Name + "'");
				}
				if (static_cast<int>(Args.size()) != Entry->Arity)
				{
					return Fail("Wrong number of arguments for '" + Name + "'");
				}
				for (FNode* A : Args)
				{
					if (A->IsString())
					{
						return Fail("'" + Name + "' takes numbers");
					}
				}
				// The node points at the function inside the table entry. It is not folded even
				// with constant arguments, so rand() draws anew at each evaluation.
				return Make<FUserCall>(&Entry->Numeric, std::move(Args));
			}
			}
			return Fail("Invalid symbol");
		}

		// The library's features this engine leaves out (see the header) fail with an error naming the
		// feature, never as an unknown name or a stray token. Null when the symbol uses none of them.
		FNode* FailOnLeftOutFeature(const std::string& Name, const std::string& L)
		{
			// "var" is refused only before another name, so a variable called var can still be
			// used by itself.
			if (L == "var" && Peek(1).Kind == FToken::EKind::Symbol)
			{
				return Fail("'var' declarations are not supported by this expression engine");
			}
			if (L.size() == 4 && L[0] == '$' && L[1] == 'f' && IsDigit(L[2]) && IsDigit(L[3]))
			{
				return Fail("The numbered special functions ($f00 to $f99) are not supported by this expression engine: '" + Name + "'");
			}
			if (IsOp("[", 1))
			{
				const FSymbolTable::FEntry* Entry = Lookup(Name);
				if (Entry && Entry->Kind == FSymbolTable::FEntry::EKind::StringVariable)
				{
					return Fail("String ranges are not supported by this expression engine: '" + Name + "[...]'");
				}
				return Fail("Vectors are not supported by this expression engine: '" + Name + "[...]'");
			}
			return nullptr;
		}

		FNode* MakeBuiltinCall(const std::string& Name, const FBuiltinInfo& Info, std::vector<FNode*>& Args)
		{
			const int N = static_cast<int>(Args.size());
			if (N < Info.MinArgs || (Info.MaxArgs >= 0 && N > Info.MaxArgs) || N > MaxArity)
			{
				return Fail("Wrong number of arguments for '" + Name + "'");
			}
			bool bConstant = true;
			for (FNode* A : Args)
			{
				if (A->IsString())
				{
					return Fail("'" + Name + "' takes numbers");
				}
				bConstant = bConstant && IsConstantNode(A);
			}
			FNode* Call = Make<FBuiltinCall>(Info.Fn, Args);
			// With constant arguments the call runs once, during the compile: sqrt(4) becomes the
			// number 2. Built-ins depend on nothing but their arguments, which makes this valid.
			return bConstant ? Fold(Call) : Call;
		}
	};
}

// -------------------------------------------------------------------------------------------------
// Lexer

bool Tokenize(const std::string& Text, std::vector<FToken>& OutTokens, std::string* OutError)
{
	OutTokens.clear();
	const size_t N = Text.size();
	size_t I = 0;
	auto Error = [&](const std::string& Message, size_t At)
	{
		if (OutError)
		{
			*OutError = "ERR: " + Message + " at position " + std::to_string(At);
		}
		// On failure the tokens read so far stay in the list, closed by an Error token that
		// reaches to the end of the text instead of by End.
		FToken T;
		T.Kind = FToken::EKind::Error;
		T.Begin = At;
		T.End = N;
		OutTokens.push_back(T);
		return false;
	};
	while (I < N)
	{
		const char C = Text[I];
		if (C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\f' || C == '\v')
		{
			++I;
			continue;
		}
		if (C == '#' || (C == '/' && I + 1 < N && Text[I + 1] == '/'))
		{
			while (I < N && Text[I] != '\n')
			{
				++I;
			}
			continue;
		}
		if (C == '/' && I + 1 < N && Text[I + 1] == '*')
		{
			const size_t Close = Text.find("*/", I + 2);
			if (Close == std::string::npos)
			{
				return Error("Unterminated comment", I);
			}
			I = Close + 2;
			continue;
		}
		FToken T;
		T.Begin = I;
		if (IsDigit(C) || (C == '.' && I + 1 < N && IsDigit(Text[I + 1])))
		{
			size_t J = I;
			while (J < N && IsDigit(Text[J])) ++J;
			if (J < N && Text[J] == '.')
			{
				++J;
				while (J < N && IsDigit(Text[J])) ++J;
			}
			if (J < N && (Text[J] == 'e' || Text[J] == 'E'))
			{
				size_t K = J + 1;
				if (K < N && (Text[K] == '+' || Text[K] == '-')) ++K;
				// The exponent is taken only if a digit follows. "2exp(1)" therefore splits into
				// the number 2 and the name exp, which the parser reads as a product.
				if (K < N && IsDigit(Text[K]))
				{
					while (K < N && IsDigit(Text[K])) ++K;
					J = K;
				}
			}
			T.Kind = FToken::EKind::Number;
			T.Text = Text.substr(I, J - I);
			I = J;
		}
		else if (IsLetter(C) || C == '_' || C == '$')
		{
			size_t J = I + 1;
			// A dot belongs to the name only before a letter or '_': "scene.x" is one symbol,
			// while "a.5" is the symbol a and the number .5.
			while (J < N && (IsSymbolChar(Text[J]) || (Text[J] == '.' && J + 1 < N && (IsLetter(Text[J + 1]) || Text[J + 1] == '_'))))
			{
				++J;
			}
			T.Kind = FToken::EKind::Symbol;
			T.Text = Text.substr(I, J - I);
			I = J;
		}
		else if (C == '\'')
		{
			// Collects the decoded content, while Begin and End keep marking the quoted source, so
			// text replacement by position stays correct.
			std::string Value;
			size_t J = I + 1;
			bool bClosed = false;
			while (J < N)
			{
				const char D = Text[J];
				if (D == '\'')
				{
					bClosed = true;
					++J;
					break;
				}
				if (D == '\\' && J + 1 < N)
				{
					const char E = Text[J + 1];
					auto Hex = [](char H) -> int
					{
						if (H >= '0' && H <= '9') return H - '0';
						if (H >= 'a' && H <= 'f') return H - 'a' + 10;
						if (H >= 'A' && H <= 'F') return H - 'A' + 10;
						return -1;
					};
					// '\0x41' gives 4 * 16 + 1 = 65, the byte of 'A'. Both hex digits are
					// required; otherwise the backslash simply yields the '0'.
					if (E == '0' && J + 4 < N && (Text[J + 2] == 'x' || Text[J + 2] == 'X') && Hex(Text[J + 3]) >= 0 && Hex(Text[J + 4]) >= 0)
					{
						Value.push_back(static_cast<char>(Hex(Text[J + 3]) * 16 + Hex(Text[J + 4])));
						J += 5;
						continue;
					}
					// Other escaped characters stand for themselves, which is how a quote or a
					// backslash gets into a string.
					Value.push_back(E == 'n' ? '\n' : E == 't' ? '\t' : E == 'r' ? '\r' : E);
					J += 2;
					continue;
				}
				Value.push_back(D);
				++J;
			}
			if (!bClosed)
			{
				return Error("Unterminated string", I);
			}
			T.Kind = FToken::EKind::String;
			T.Text = std::move(Value);
			I = J;
		}
		else
		{
			static const char* Two[] = {":=", "+=", "-=", "*=", "/=", "%=", "==", "!=", "<>", "<=", ">="};
			T.Kind = FToken::EKind::Operator;
			// Two-character operators are tried first, or "<=" would split into '<' and '='.
			for (const char* Op : Two)
			{
				if (Text.compare(I, 2, Op) == 0)
				{
					T.Text = Op;
					break;
				}
			}
			if (T.Text.empty())
			{
				static const std::string One = "+-*/%^()[]{},;<>=&|?:!";
				if (One.find(C) == std::string::npos)
				{
					return Error(std::string("Invalid character '") + C + "'", I);
				}
				T.Text = std::string(1, C);
			}
			I += T.Text.size();
		}
		T.End = I;
		OutTokens.push_back(std::move(T));
	}
	// The closing End token keeps the list from being empty, which FCompiler::Peek relies on.
	FToken End;
	End.Kind = FToken::EKind::End;
	End.Begin = End.End = N;
	OutTokens.push_back(End);
	return true;
}

const std::vector<std::string>& BuiltinFunctionNames()
{
	static const std::vector<std::string> Names = []
	{
		std::vector<std::string> Out;
		for (const auto& Entry : Builtins())
		{
			Out.push_back(Entry.first);
		}
		// The hash table has no fixed order, so the names are sorted once to give callers a steady
		// list.
		std::sort(Out.begin(), Out.end());
		return Out;
	}();
	return Names;
}

bool IsReservedName(const std::string& Name)
{
	const std::string L = Lower(Name);
	return Keywords().count(L) != 0 || Builtins().count(L) != 0 || L == "inrange";
}

bool IsValidSymbolName(const std::string& Name)
{
	// Stricter than Tokenize, which also lets a name start with '_' or '$'. Such a name can be
	// read but not stored in a table, so it ends as an undefined symbol.
	if (Name.empty() || !IsLetter(Name[0]))
	{
		return false;
	}
	for (size_t I = 1; I < Name.size(); ++I)
	{
		const char C = Name[I];
		if (!IsSymbolChar(C) && !(C == '.' && I + 1 < Name.size() && (IsLetter(Name[I + 1]) || Name[I + 1] == '_')))
		{
			return false;
		}
	}
	return !IsReservedName(Name);
}

bool NearlyEqualRelative(double A, double Bv)
{
	// Equal infinities need this test, since inf - inf is NaN and would fail the comparison below.
	if (A == Bv)
	{
		return true;
	}
	const double Epsilon = 0.0000000001;
	// The tolerance grows with the larger magnitude but does not shrink below 1e-10: at 1000000 it
	// is 0.0001, so 1000000 and 1000000.00005 count as equal.
	return std::fabs(A - Bv) <= std::max(1.0, std::max(std::fabs(A), std::fabs(Bv))) * Epsilon;
}

// -------------------------------------------------------------------------------------------------
// Symbol table

bool FSymbolTable::Insert(const std::string& Name, FEntry&& Entry)
{
	if (!IsValidSymbolName(Name))
	{
		return false;
	}
	const std::string Key = Lower(Name);
	const auto Found = Entries.find(Key);
	if (Found != Entries.end())
	{
		// Only a variable may take the place of a constant, so a scene can have its own variable
		// named pi; other duplicates are refused. Trees compiled earlier are unaffected, as they
		// hold a copy of the constant.
		const bool bReplacesConstant = Found->second.Kind == FEntry::EKind::Constant && Entry.Kind != FEntry::EKind::Constant &&
			Entry.Kind != FEntry::EKind::Function && Entry.Kind != FEntry::EKind::StringFunction;
		if (!bReplacesConstant)
		{
			return false;
		}
		Entries.erase(Found);
	}
	Entry.Name = Name;
	// The key is lowered so that lookups ignore case, while Entry.Name keeps the spelling given.
	Entries.emplace(Key, std::move(Entry));
	return true;
}

void FSymbolTable::AddConstants()
{
	AddConstant("pi", M_PI);
	AddConstant("epsilon", std::numeric_limits<double>::epsilon());
	AddConstant("inf", std::numeric_limits<double>::infinity());
}

bool FSymbolTable::AddConstant(const std::string& Name, double Value)
{
	FEntry E;
	E.Kind = FEntry::EKind::Constant;
	E.Number = std::make_unique<double>(Value);
	return Insert(Name, std::move(E));
}

bool FSymbolTable::CreateVariable(const std::string& Name, double Value)
{
	FEntry E;
	E.Kind = FEntry::EKind::Variable;
	// The number has a heap cell of its own, so its address stays the same when the entry is moved
	// into the table. FVariable and FAssign nodes depend on that.
	E.Number = std::make_unique<double>(Value);
	return Insert(Name, std::move(E));
}

bool FSymbolTable::CreateStringVariable(const std::string& Name, const std::string& Value)
{
	FEntry E;
	E.Kind = FEntry::EKind::StringVariable;
	E.Text = std::make_unique<std::string>(Value);
	return Insert(Name, std::move(E));
}

bool FSymbolTable::AddFunction(const std::string& Name, int Arity, FNumericFunction Function)
{
	// An empty function is refused here because FUserCall calls it without a check.
	if (Arity < 0 || Arity > MaxArity || !Function)
	{
		return false;
	}
	FEntry E;
	E.Kind = FEntry::EKind::Function;
	E.Arity = Arity;
	E.Numeric = std::move(Function);
	return Insert(Name, std::move(E));
}

bool FSymbolTable::AddStringFunction(const std::string& Name, FStringFunction Function)
{
	if (!Function)
	{
		return false;
	}
	FEntry E;
	E.Kind = FEntry::EKind::StringFunction;
	E.StringFn = std::move(Function);
	return Insert(Name, std::move(E));
}

// Frees the entry and its cell, so an expression compiled against the name must not be evaluated
// afterwards. The same holds for Clear.
bool FSymbolTable::Remove(const std::string& Name)
{
	return Entries.erase(Lower(Name)) != 0;
}

void FSymbolTable::Clear()
{
	Entries.clear();
}

const FSymbolTable::FEntry* FSymbolTable::Find(const std::string& Name) const
{
	const auto Found = Entries.find(Lower(Name));
	return Found == Entries.end() ? nullptr : &Found->second;
}

// Gives direct access to the cell that compiled nodes read, so a value written through it counts
// at the next evaluation. Constants, strings and unknown names give null.
double* FSymbolTable::VariableRef(const std::string& Name) const
{
	const FEntry* E = Find(Name);
	return E && E->Kind == FEntry::EKind::Variable ? E->Number.get() : nullptr;
}

std::string* FSymbolTable::StringVariableRef(const std::string& Name) const
{
	const FEntry* E = Find(Name);
	return E && E->Kind == FEntry::EKind::StringVariable ? E->Text.get() : nullptr;
}

bool FSymbolTable::SymbolExists(const std::string& Name) const
{
	return Find(Name) != nullptr;
}

bool FSymbolTable::IsConstant(const std::string& Name) const
{
	const FEntry* E = Find(Name);
	return E && E->Kind == FEntry::EKind::Constant;
}

// -------------------------------------------------------------------------------------------------
// Expression and parser

FExpression::~FExpression() = default;

FSymbolTable& FExpression::MakeLocalSymbols()
{
	if (!LocalSymbols)
	{
		LocalSymbols = std::make_unique<FSymbolTable>();
	}
	return *LocalSymbols;
}

void FExpression::Release()
{
	// Root points into Pool and is dropped with it, and the local symbols go after the nodes that
	// refer to them. Registered tables stay, so the expression can be compiled again.
	Root = nullptr;
	Pool.clear();
	LocalSymbols.reset();
}

double FExpression::Value() const
{
	// A string expression is still run for its effects and answers NaN, as an empty expression
	// does.
	return Root && !Root->IsString() ? Root->Value() : (Root ? (Root->Str(), NaN) : NaN);
}

bool FExpression::IsString() const
{
	return Root && Root->IsString();
}

std::string FExpression::StringValue() const
{
	if (!Root)
	{
		return std::string();
	}
	return Root->IsString() ? Root->Str() : NumberToText(Root->Value());
}

bool FParser::Compile(const std::string& Text, FExpression& Expression)
{
	// The old tree goes first, so after a failed compile the expression is empty instead of still
	// giving the previous result.
	Expression.Release();
	Used.clear();
	LastError = "No Error";
	std::vector<FToken> Tokens;
	std::string LexError;
	if (!Tokenize(Text, Tokens, &LexError))
	{
		LastError = LexError;
		return false;
	}
	FCompiler Compiler(Tokens, Expression, Settings, Used);
	FNode* Root = Compiler.ParseProgram();
	if (Root == nullptr)
	{
		LastError = Compiler.Error.empty() ? std::string("ERR: Invalid expression") : Compiler.Error;
		// The parse may have noted names and created local symbols before it failed, so both are
		// cleared.
		Used.clear();
		Expression.Release();
		return false;
	}
	// Moving the pool passes on ownership without moving the nodes, so Root and the pointers
	// between nodes stay valid.
	Expression.Pool = std::move(Compiler.Pool);
	Expression.Root = Root;
	return true;
}

bool CollectVariables(const std::string& Text, FSymbolTable* Table, std::vector<std::string>& OutNames)
{
	// Compiles into a throwaway expression that is not evaluated. Unknown names land in its local
	// symbols and not in Table, and OutNames is left alone when the compile fails.
	FExpression Expression;
	if (Table)
	{
		Expression.RegisterSymbolTable(*Table);
	}
	FParser Parser;
	Parser.Settings.bResolveUnknownSymbols = true;
	if (!Parser.Compile(Text, Expression))
	{
		return false;
	}
	OutNames = Parser.UsedVariables();
	return true;
}
}

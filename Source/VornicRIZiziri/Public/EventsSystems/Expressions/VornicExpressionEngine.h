// The expression language of scene logic: a compiler from text to an evaluation tree over 64-bit
// floats and UTF-8 strings, with symbol tables of constants, variables, string variables and
// functions. Plain C++ (std::string in UTF-8), independent of the engine layer.
//
// The language: numbers, 'quoted strings' (escapes \\ \' \n \t \r and \0xHH), the operators
// + - * / % ^ (right-associative), = == != <> < <= > >= (numbers and strings), and or xor nand nor
// xnor & | not(), in like ilike (strings), ?: and if(c, a, b), if (c) a; else b; statements with
// { blocks }, statement lists separated by ';', assignments := += -= *= /= %= (when enabled),
// implicit multiplication (2x, 2(y), (a)(b)), comments (# ... , // ... , /* ... */) and the
// built-in functions of BuiltinFunctionNames(). Symbol names ignore letter case.
//
// Why an engine of our own: scene conditions are written in the language of the ExprTk library, and
// that library is not packaged for this platform. This engine compiles that language as far as scene
// logic uses it, and the library's own functional test lines (Tests/Fixtures/Corpora/exprtk, run by
// ExpressionEngineTest) are the measure it is held to: every line evaluates to 1, as in the library.
// What it leaves out of the library's language: vectors (a name indexed with [...], vector
// functions), string ranges ('text'[a:b]), `var` declarations and the numbered special functions
// $f00 to $f99. A text that uses one of them fails to compile with an error that names the feature.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Vornic::ExprEngine
{
	// One token of the text; Begin and End are byte offsets into it.
	struct FToken
	{
		enum class EKind
		{
			Number,
			Symbol,
			String,
			Operator,
			End,
			Error,
		};
		EKind Kind = EKind::End;
		std::string Text; // the token as written (a string's value with its escapes resolved)
		size_t Begin = 0;
		size_t End = 0;
	};

	// Splits the text into tokens (comments and blanks dropped). False with a message when the text
	// holds a character or an unterminated string or comment that the language does not know.
	bool Tokenize(const std::string& Text, std::vector<FToken>& OutTokens, std::string* OutError = nullptr);

	// Names that are part of the language (keywords and built-in functions); no symbol takes them.
	bool IsReservedName(const std::string& Name);
	// A name a symbol table accepts: a letter, then letters, digits, '_' or '.', and not reserved.
	bool IsValidSymbolName(const std::string& Name);
	const std::vector<std::string>& BuiltinFunctionNames();

	// Numeric function of a fixed number of parameters (0 to 20).
	using FNumericFunction = std::function<double(const double* Args)>;
	// Function without parameters that answers a string.
	using FStringFunction = std::function<std::string()>;

	class FSymbolTable
	{
	public:
		FSymbolTable() = default;
		FSymbolTable(const FSymbolTable&) = delete;
		FSymbolTable& operator=(const FSymbolTable&) = delete;

		// pi, epsilon (the double's machine epsilon) and inf.
		void AddConstants();
		bool AddConstant(const std::string& Name, double Value);
		// A new variable; false when the name is invalid or taken (a constant of that name is
		// replaced: the variable is a symbol of its own and never writes the constant).
		bool CreateVariable(const std::string& Name, double Value = 0.0);
		bool CreateStringVariable(const std::string& Name, const std::string& Value = std::string());
		bool AddFunction(const std::string& Name, int Arity, FNumericFunction Function);
		bool AddStringFunction(const std::string& Name, FStringFunction Function);
		bool Remove(const std::string& Name);
		void Clear();

		// The storage of a variable (null when the name is not a variable); stays valid until the
		// symbol is removed. Expressions compiled against the table read and write it.
		double* VariableRef(const std::string& Name) const;
		std::string* StringVariableRef(const std::string& Name) const;
		bool SymbolExists(const std::string& Name) const;
		bool IsConstant(const std::string& Name) const;

		struct FEntry
		{
			enum class EKind
			{
				Constant,
				Variable,
				StringVariable,
				Function,
				StringFunction,
			};
			EKind Kind = EKind::Variable;
			std::string Name; // as first written
			std::unique_ptr<double> Number;
			std::unique_ptr<std::string> Text;
			int Arity = 0;
			FNumericFunction Numeric;
			FStringFunction StringFn;
		};
		const FEntry* Find(const std::string& Name) const;

	private:
		bool Insert(const std::string& Name, FEntry&& Entry);
		std::map<std::string, FEntry> Entries; // keyed by the lower-case name
	};

	// A node of the evaluation tree.
	class FNode
	{
	public:
		virtual ~FNode() = default;
		virtual bool IsString() const { return false; }
		virtual double Value() = 0;
		virtual std::string Str() { return std::string(); }
	};

	class FExpression
	{
	public:
		FExpression() = default;
		FExpression(const FExpression&) = delete;
		FExpression& operator=(const FExpression&) = delete;
		~FExpression();

		void RegisterSymbolTable(FSymbolTable& Table) { Tables.push_back(&Table); }
		const std::vector<FSymbolTable*>& GetSymbolTables() const { return Tables; }

		bool IsCompiled() const { return Root != nullptr; }
		// The value (NaN before a successful compile and for a string expression).
		double Value() const;
		bool IsString() const;
		// The value of a string expression; a numeric one gives its number as text.
		std::string StringValue() const;

		// Drops the tree (the expression is uncompiled afterwards).
		void Release();
		// The expression's own table of variables made for unknown names, null when none.
		FSymbolTable* GetLocalSymbols() const { return LocalSymbols.get(); }
		FSymbolTable& MakeLocalSymbols();

	private:
		std::vector<FSymbolTable*> Tables;
		FNode* Root = nullptr;
		std::vector<std::unique_ptr<FNode>> Pool; // every node of the tree
		std::unique_ptr<FSymbolTable> LocalSymbols; // variables the parser made for unknown names
		friend class FParser;
	};

	struct FParserSettings
	{
		// Assignment operators compile (else they are an error).
		bool bAssignments = true;
		// Unknown names become variables of the expression's own (value 0) instead of an error.
		bool bResolveUnknownSymbols = false;
	};

	class FParser
	{
	public:
		FParserSettings Settings;

		// Compiles the text against the expression's symbol tables. On failure the expression is
		// left uncompiled and Error() tells the first fault.
		bool Compile(const std::string& Text, FExpression& Expression);
		// The first fault of the last compile, "No Error" when there was none.
		const std::string& Error() const { return LastError; }
		// The variable names (numbers and strings, known and unknown) the last compile used, as
		// first written in the text.
		const std::vector<std::string>& UsedVariables() const { return Used; }

	private:
		std::string LastError = "No Error";
		std::vector<std::string> Used;
	};

	// The variable names the text uses, with unknown names accepted; false when the text does not
	// compile.
	bool CollectVariables(const std::string& Text, FSymbolTable* Table, std::vector<std::string>& OutNames);

	// The numeric equality of the language: equal within 1e-10, relative to the larger magnitude
	// (at least 1).
	bool NearlyEqualRelative(double A, double B);
}

// The expression classes that scene logic uses: an expression, a parser and a symbol table with
// the system's own functions (rand, the platform texts, IsNearlyEqual). Texts are UTF-8. They are
// built into the viewer's module rather than a module of their own: such a module would start and
// stop nothing and only add a library to build and load.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Expressions/VornicExpressionEngine.h"

#include <functional>
#include <map>
#include <set>
#include <string>

namespace Vornic
{
	class CVornicSymbolTable;

	class VORNICRIZIZIRI_API CVornicExpression
	{
	public:
		CVornicExpression() = default;

		void register_symbol_table(CVornicSymbolTable& Table);
		// The value of the compiled expression (NaN when it is not compiled or is a string).
		double value() const { return Expression.Value(); }
		explicit operator bool() const { return value() != 0.0; }
		bool is_string() const { return Expression.IsString(); }
		// The text of a string expression; a numeric expression gives its number as text.
		std::string string_value() const { return Expression.StringValue(); }

		// The variable names the text uses (unknown names included); on success they are added to
		// OutNames, on failure OutNames is left as it was.
		static bool ExtractVariables(const std::string& Text, CVornicSymbolTable& Table, std::set<std::string>& OutNames);
		// The text with every name token that is a key of Names (exact letter case) replaced by its
		// value; numbers, quoted strings, operators, blanks and comments are kept as they are. A text
		// the lexer refuses comes back unchanged.
		static std::string ReplaceNames(const std::string& Text, const std::map<std::string, std::string>& Names);

		ExprEngine::FExpression& Engine() { return Expression; }

	private:
		ExprEngine::FExpression Expression;
	};

	class VORNICRIZIZIRI_API CVornicParser
	{
	public:
		CVornicParser() { Parser.Settings.bAssignments = false; }

		// Compiles the text against the expression's tables. Assignment operators are refused unless
		// enabled: conditions never write variables.
		bool compile(const std::string& Text, CVornicExpression& Expression);
		// The first fault of the last compile, "No Error" when there was none.
		std::string error() const { return Parser.Error(); }
		void SetAssignmentsEnabled(bool bEnabled) { Parser.Settings.bAssignments = bEnabled; }

	private:
		ExprEngine::FParser Parser;
	};

	class VORNICRIZIZIRI_API CVornicSymbolTable
	{
	public:
		CVornicSymbolTable();
		CVornicSymbolTable(const CVornicSymbolTable&) = delete;
		CVornicSymbolTable& operator=(const CVornicSymbolTable&) = delete;

		bool create_variable(const std::string& Name, double Value = 0.0) { return Table.CreateVariable(Name, Value); }
		bool create_stringvar(const std::string& Name, const std::string& Text = std::string()) { return Table.CreateStringVariable(Name, Text); }
		// The variable's storage (null when the name is no variable, for instance a constant).
		double* variable_ref(const std::string& Name) const { return Table.VariableRef(Name); }
		std::string* stringvar_ref(const std::string& Name) const { return Table.StringVariableRef(Name); }
		bool remove_symbol(const std::string& Name) { return Table.Remove(Name); }

		// The platform texts that GetDeviceCategory(), InCollaboration(), GetLanguage() and
		// GetActiveMode() answer. Each of those first runs PreAccessPlatformData, which refreshes them.
		void SetDeviceCategory(const FString& Text);
		void SetLanguageTag(const FString& Text);
		void SetActiveMode(const FString& Text);
		void SetInCollaboration(bool bInCollaboration);
		// Bound by the scene's event manager to its UpdatePlatformData; one hook per table, so two
		// scenes in one process refresh their own texts.
		std::function<void()> PreAccessPlatformData;

		// rand() answers the source's value; without one, one draw of a freshly seeded generator.
		void SetRandomSource(std::function<double()> Source) { RandomSource = std::move(Source); }
		double Rand() const;

		ExprEngine::FSymbolTable& Engine() { return Table; }

	private:
		const std::string& PlatformText(const std::string& Text) const;

		std::function<double()> RandomSource;
		ExprEngine::FSymbolTable Table;
		std::string DeviceCategory;
		std::string InCollaborationText;
		std::string LanguageTag;
		std::string ActiveMode;
	};
}

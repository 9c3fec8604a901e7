// The scene's expression engine as the event system reaches it: one symbol table and one parser
// per manager, conditions compiled with assignments refused, and the renaming of names.
#include "EventsSystems/VornicEventManager.h"

#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/Expressions/VornicExprTkAdapter.h"
#include "EventsSystems/VornicEvent.h"
#include "Engine/Engine.h"

#include <map>
#include <set>
#include <string>

namespace
{
	// The byte count comes from the converted text, not from Text.Len(): a single é is one TCHAR
	// but two UTF-8 bytes.
	std::string ToUtf8(const FString& Text)
	{
		const FTCHARToUTF8 Utf8(*Text, Text.Len());
		return std::string(Utf8.Get(), static_cast<size_t>(Utf8.Length()));
	}

	FString FromUtf8(const std::string& Text)
	{
		return FString(FUTF8ToTCHAR(Text.data(), static_cast<int32>(Text.size())).Get());
	}
}

// The table and the parser are created together on the first call, so Parser may only be used
// after this method has run once. CompileExpression meets that by fetching the table first.
Vornic::CVornicSymbolTable& AVornicEventManager::GetExprSymbolTable()
{
	if (!SymbolTable)
	{
		SymbolTable = MakeUnique<Vornic::CVornicSymbolTable>();
		// The platform functions refresh their texts from this manager before each answer.
		SymbolTable->PreAccessPlatformData = [this] { UpdatePlatformData(); };
		Parser = MakeUnique<Vornic::CVornicParser>();
	}
	return *SymbolTable;
}

// Registering the table comes before compiling for two reasons: names in the text are looked up in
// it, and on first use GetExprSymbolTable creates the Parser used on the next line. After a
// failure Parser->error() holds the reason.
bool AVornicEventManager::CompileExpression(const FString& Text, Vornic::CVornicExpression& Expression)
{
	Expression.register_symbol_table(GetExprSymbolTable());
	return Parser->compile(ToUtf8(Text), Expression);
}

bool AVornicEventManager::EvaluateCondition_Exprtk(const FString& Text)
{
	Vornic::CVornicExpression Expression;
	if (!CompileExpression(Text, Expression))
	{
		if (GEngine)
		{
			GEngine->AddOnScreenDebugMessage(-1, 5.0f, FColor::Red, FromUtf8(Parser->error()), true, FVector2D(1.0, 1.0));
		}
		return false;
	}
	// Any value but 0 is true, NaN included.
	return static_cast<bool>(Expression);
}

// OutNumber is 0 whenever false comes back. Text that does not compile and text that yields a
// string both fail, and neither puts a message on screen as EvaluateCondition_Exprtk does.
bool AVornicEventManager::EvaluateNumber_Exprtk(const FString& Text, double& OutNumber)
{
	OutNumber = 0.0;
	Vornic::CVornicExpression Expression;
	if (!CompileExpression(Text, Expression) || Expression.is_string())
	{
		return false;
	}
	OutNumber = Expression.value();
	return true;
}

// Mirrors EvaluateNumber_Exprtk: a numeric result is a failure here, and OutText is then empty.
bool AVornicEventManager::EvaluateString_Exprtk(const FString& Text, FString& OutText)
{
	OutText.Empty();
	Vornic::CVornicExpression Expression;
	if (!CompileExpression(Text, Expression) || !Expression.is_string())
	{
		return false;
	}
	OutText = FromUtf8(Expression.string_value());
	return true;
}

// With bCreate the name is created holding Number. If creation is refused or not asked for, the
// value is written through the table's reference instead; a name without one is left alone, with
// no report.
void AVornicEventManager::SetExprtkNumber(const FString& Name, double Number, bool bCreate)
{
	Vornic::CVornicSymbolTable& Table = GetExprSymbolTable();
	const std::string Utf8 = ToUtf8(Name);
	if (bCreate && Table.create_variable(Utf8, Number))
	{
		return;
	}
	if (double* Ref = Table.variable_ref(Utf8))
	{
		*Ref = Number;
	}
}

void AVornicEventManager::SetExprtkString(const FString& Name, const FString& Text, bool bCreate)
{
	Vornic::CVornicSymbolTable& Table = GetExprSymbolTable();
	const std::string Utf8 = ToUtf8(Name);
	if (bCreate && Table.create_stringvar(Utf8, ToUtf8(Text)))
	{
		return;
	}
	if (std::string* Ref = Table.stringvar_ref(Utf8))
	{
		*Ref = ToUtf8(Text);
	}
}

void AVornicEventManager::UpdatePlatformData()
{
	Vornic::CVornicSymbolTable& Table = GetExprSymbolTable();
	Table.SetDeviceCategory(GetDeviceCategory());
	Table.SetInCollaboration(InCollaboration());
	Table.SetLanguageTag(GetLanguage());
	Table.SetActiveMode(GetActiveMode());
}

// Binds the event to each variable its condition names. Names is a set, so a variable used twice
// in the condition gets one listener; a second call for the same event would add another. Names
// with no matching variable are skipped, and if extraction fails nothing is bound.
void AVornicEventManager::RegisterVarCondEventToVariable(UVornicEventVarConditionChanged* Event)
{
	if (!IsValid(Event))
	{
		return;
	}
	std::set<std::string> Names;
	if (!Vornic::CVornicExpression::ExtractVariables(ToUtf8(Event->Condition), GetExprSymbolTable(), Names))
	{
		if (GEngine)
		{
			GEngine->AddOnScreenDebugMessage(-1, 5.0f, FColor::Blue, FString::Printf(TEXT("Failed to ExtractVariables() ->  %s"), *Event->Condition),
				true, FVector2D(1.0, 1.0));
		}
		return;
	}
	for (const std::string& Name : Names)
	{
		if (UEventsVariable* Variable = GetVariableByName(FromUtf8(Name)))
		{
			Variable->Listeners.AddUObject(Event, &UVornicEventVarConditionChanged::OnVariableChanged);
		}
	}
}

FString AVornicEventManager::ReplaceNames(const FString& Expression, const TMap<FString, FString>& Renames)
{
	std::map<std::string, std::string> Map;
	for (const TPair<FString, FString>& Rename : Renames)
	{
		Map[ToUtf8(Rename.Key)] = ToUtf8(Rename.Value);
	}
	return FromUtf8(Vornic::CVornicExpression::ReplaceNames(ToUtf8(Expression), Map));
}

// The scene's expression engine as the rest of the event system reaches it. Until the engine is
// part of the viewer, nothing compiles: conditions are false and assignments fail.
#include "EventsSystems/VornicEventManager.h"

#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEvent.h"

bool AVornicEventManager::EvaluateCondition_Exprtk(const FString& Text)
{
	double Number = 0.0;
	return EvaluateNumber_Exprtk(Text, Number) && Number != 0.0;
}

bool AVornicEventManager::EvaluateNumber_Exprtk(const FString& Text, double& OutNumber)
{
	(void)Text;
	OutNumber = 0.0;
	return false;
}

bool AVornicEventManager::EvaluateString_Exprtk(const FString& Text, FString& OutText)
{
	(void)Text;
	OutText.Empty();
	return false;
}

void AVornicEventManager::SetExprtkNumber(const FString& Name, double Number, bool bCreate)
{
	(void)Name;
	(void)Number;
	(void)bCreate;
}

void AVornicEventManager::SetExprtkString(const FString& Name, const FString& Text, bool bCreate)
{
	(void)Name;
	(void)Text;
	(void)bCreate;
}

void AVornicEventManager::UpdatePlatformData()
{
}

void AVornicEventManager::RegisterVarCondEventToVariable(UVornicEventVarConditionChanged* Event)
{
	if (!IsValid(Event))
	{
		return;
	}
	// The names the condition reads: its whole words outside quoted texts.
	TSet<FString> Names;
	const FString& Text = Event->Condition;
	auto IsNameChar = [](TCHAR C, bool bFirst) {
		return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_' || (!bFirst && C >= '0' && C <= '9');
	};
	for (int32 Index = 0; Index < Text.Len();)
	{
		const TCHAR C = Text[Index];
		if (C == '"' || C == '\'')
		{
			++Index;
			while (Index < Text.Len() && Text[Index] != C)
			{
				++Index;
			}
			++Index;
			continue;
		}
		if (!IsNameChar(C, true))
		{
			++Index;
			continue;
		}
		const int32 Start = Index;
		while (Index < Text.Len() && IsNameChar(Text[Index], false))
		{
			++Index;
		}
		Names.Add(Text.Mid(Start, Index - Start).ToLower());
	}
	TArray<FString> Sorted = Names.Array();
	Sorted.Sort();
	for (const FString& Name : Sorted)
	{
		if (UEventsVariable* Variable = GetVariableByName(Name))
		{
			Variable->Listeners.AddUObject(Event, &UVornicEventVarConditionChanged::OnVariableChanged);
		}
	}
}

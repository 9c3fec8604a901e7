#include "ShowFlags.h"

namespace
{
	struct FShowFlagInfo
	{
		const TCHAR* Name;
		bool bDefaultInGame;
	};

	const FShowFlagInfo GShowFlagInfos[] = {
#define VORNIC_SHOW_FLAG_INFO(Name, Default) {TEXT(#Name), Default},
		VORNIC_ENGINE_SHOW_FLAGS(VORNIC_SHOW_FLAG_INFO)
#undef VORNIC_SHOW_FLAG_INFO
	};
	static_assert(sizeof(GShowFlagInfos) / sizeof(GShowFlagInfos[0]) == FEngineShowFlags::SF_Count, "one entry per flag");
}

FEngineShowFlags::FEngineShowFlags(EShowFlagInitMode InitMode)
{
	for (uint32 I = 0; I < SF_Count; ++I)
	{
		Flags[I] = InitMode == ESFIM_All0 ? false : (InitMode == ESFIM_Editor ? true : GShowFlagInfos[I].bDefaultInGame);
	}
	if (InitMode == ESFIM_Editor)
	{
		Flags[SF_Game] = false;
		Flags[SF_Collision] = false;
		Flags[SF_Wireframe] = false;
	}
}

int32 FEngineShowFlags::FindIndexByName(const TCHAR* Name)
{
	if (Name == nullptr)
	{
		return INDEX_NONE;
	}
	for (uint32 I = 0; I < SF_Count; ++I)
	{
		if (FCString::Stricmp(GShowFlagInfos[I].Name, Name) == 0)
		{
			return static_cast<int32>(I);
		}
	}
	return INDEX_NONE;
}

FString FEngineShowFlags::FindNameByIndex(uint32 Index)
{
	return Index < SF_Count ? FString(GShowFlagInfos[Index].Name) : FString();
}

void FEngineShowFlags::SetSingleFlag(uint32 Index, bool bValue)
{
	if (Index < SF_Count)
	{
		Flags[Index] = bValue;
	}
}

FString FEngineShowFlags::ToString() const
{
	FString Out;
	for (uint32 I = 0; I < SF_Count; ++I)
	{
		if (I > 0)
		{
			Out += TEXT(",");
		}
		Out += FString::Printf(TEXT("%s=%d"), GShowFlagInfos[I].Name, Flags[I] ? 1 : 0);
	}
	return Out;
}

bool FEngineShowFlags::SetFromString(const TCHAR* Text)
{
	TArray<FString> Pairs;
	FString(Text).ParseIntoArray(Pairs, TEXT(","), true);
	bool NewFlags[SF_Count];
	for (uint32 I = 0; I < SF_Count; ++I)
	{
		NewFlags[I] = Flags[I];
	}
	for (const FString& Pair : Pairs)
	{
		FString Name;
		FString Value;
		if (!Pair.Split(TEXT("="), &Name, &Value))
		{
			return false;
		}
		const int32 Index = FindIndexByName(*Name.TrimStartAndEnd());
		Value = Value.TrimStartAndEnd();
		if (Index == INDEX_NONE || (Value != TEXT("0") && Value != TEXT("1")))
		{
			return false;
		}
		NewFlags[Index] = Value == TEXT("1");
	}
	for (uint32 I = 0; I < SF_Count; ++I)
	{
		Flags[I] = NewFlags[I];
	}
	return true;
}

bool FEngineShowFlags::operator==(const FEngineShowFlags& Other) const
{
	for (uint32 I = 0; I < SF_Count; ++I)
	{
		if (Flags[I] != Other.Flags[I])
		{
			return false;
		}
	}
	return true;
}

#include "VornicCoreEnums.h"

FString CategoryToString(EModelCategory Category)
{
	switch (Category)
	{
	case EModelCategory::eUSER: return TEXT("User");
	case EModelCategory::eSHARED: return TEXT("Shared");
	case EModelCategory::eSHARED_STORE: return TEXT("Shared_Store");
	case EModelCategory::eVORNIC_MODELS: return TEXT("Vornic");
	case EModelCategory::eVORNIC_DEMO: return TEXT("Demo");
	case EModelCategory::eSTORE: return TEXT("Store");
	case EModelCategory::ePURCHASED: return TEXT("Purchased");
	default: return TEXT("None");
	}
}

EModelCategory StringToCategory(const FString& Text)
{
	struct FEntry
	{
		const TCHAR* Name;
		EModelCategory Category;
	};
	static const FEntry Entries[] = {
		{TEXT("User"), EModelCategory::eUSER},
		{TEXT("Shared"), EModelCategory::eSHARED},
		{TEXT("Vornic"), EModelCategory::eVORNIC_MODELS},
		{TEXT("Demo"), EModelCategory::eVORNIC_DEMO},
		{TEXT("Store"), EModelCategory::eSTORE},
		{TEXT("Purchased"), EModelCategory::ePURCHASED},
		{TEXT("Shared_Store"), EModelCategory::eSHARED_STORE},
	};
	for (const FEntry& Entry : Entries)
	{
		if (Text.Equals(Entry.Name, ESearchCase::IgnoreCase))
		{
			return Entry.Category;
		}
	}
	return EModelCategory::eNONE;
}

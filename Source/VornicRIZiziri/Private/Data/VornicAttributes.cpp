#include "Data/VornicAttributes.h"

FVornicAttributes::FVornicAttributes()
{
	Categories.Add(FString());
}

TOptional<FString> FVornicAttributes::GetValue(const FString& Name) const
{
	for (const auto& Pair : Categories)
	{
		if (const FString* Value = Pair.Value.Find(Name))
		{
			return *Value;
		}
	}
	return TOptional<FString>();
}

TOptional<FString> FVornicAttributes::GetValueFromCategory(const FString& Category, const FString& Name) const
{
	const TMap<FString, FString>* Names = Categories.Find(Category);
	const FString* Value = Names ? Names->Find(Name) : nullptr;
	return Value ? TOptional<FString>(*Value) : TOptional<FString>();
}

TArray<FString> FVornicAttributes::GetCategoryNames(const FString& Category) const
{
	TArray<FString> Names;
	if (const TMap<FString, FString>* Found = Categories.Find(Category))
	{
		Found->GetKeys(Names);
	}
	return Names;
}

TArray<FString> FVornicAttributes::GetCategories() const
{
	TArray<FString> Names;
	Categories.GetKeys(Names);
	return Names;
}

bool FVornicAttributes::HasName(FString Name) const
{
	return GetValue(Name).IsSet();
}

bool FVornicAttributes::HasNameInCategory(const FString& Category, const FString& Name) const
{
	return GetValueFromCategory(Category, Name).IsSet();
}

FVornicAttributeResult FVornicAttributes::SetValue(const FString& Name, const FString& Value)
{
	for (const auto& Pair : Categories)
	{
		if (Pair.Value.Contains(Name))
		{
			return SetValueInCategory(Pair.Key, Name, Value);
		}
	}
	return SetValueInCategory(FString(), Name, Value);
}

FVornicAttributeResult FVornicAttributes::SetValueInCategory(const FString& Category, const FString& Name, const FString& Value)
{
	TMap<FString, FString>* Names = Categories.Find(Category);
	if (!Names)
	{
		Names = &Categories.Add(Category);
	}
	FVornicAttributeResult Result;
	// The stored keys keep their first letter case: existing entries are changed in place.
	for (const auto& Pair : Categories)
	{
		if (&Pair.Value == Names)
		{
			Result.Category = Pair.Key;
		}
	}
	if (FString* Stored = Names->Find(Name))
	{
		// A value that differs only in letter case is a change: it is stored and announced.
		if (Stored->Equals(Value, ESearchCase::CaseSensitive))
		{
			Result.Status = 2;
			return Result;
		}
		*Stored = Value;
		Result.Status = 1;
		return Result;
	}
	Names->Add(Name, Value);
	Result.Status = 0;
	return Result;
}

FVornicAttributeResult FVornicAttributes::RemoveValue(const FString& Name)
{
	for (const auto& Pair : Categories)
	{
		if (Pair.Value.Contains(Name))
		{
			const FString Category = Pair.Key;
			return RemoveValueFromCategory(Category, Name);
		}
	}
	return FVornicAttributeResult();
}

FVornicAttributeResult FVornicAttributes::RemoveValueFromCategory(const FString& Category, const FString& Name)
{
	FVornicAttributeResult Result;
	Result.Category = Category;
	if (TMap<FString, FString>* Names = Categories.Find(Category))
	{
		Result.Status = Names->Remove(Name) > 0 ? 1 : 0;
	}
	return Result;
}

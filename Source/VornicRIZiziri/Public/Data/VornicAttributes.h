// The attribute store of a node: category -> (name -> value); categories and names compare without
// regard to case and keep the letter case they were first stored with.
#pragma once

#include "CoreMinimal.h"
#include "Misc/Optional.h"

struct VORNICRIZIZIRI_API FVornicAttributeResult
{
	// Set: 0 added, 1 changed, 2 unchanged. Remove: 1 removed, 0 not found.
	int32 Status = 0;
	FString Category;
};

class VORNICRIZIZIRI_API FVornicAttributes
{
public:
	FVornicAttributes();

	TOptional<FString> GetValue(const FString& Name) const;
	TOptional<FString> GetValueFromCategory(const FString& Category, const FString& Name) const;
	TArray<FString> GetCategoryNames(const FString& Category) const;
	TArray<FString> GetCategories() const;
	bool HasName(FString Name) const;
	bool HasNameInCategory(const FString& Category, const FString& Name) const;

	// Sets in the category that already holds the name, else in the empty category.
	FVornicAttributeResult SetValue(const FString& Name, const FString& Value);
	// Creates the category when needed; a value equal to the stored one (letter case included) is
	// left as it is and reported unchanged.
	FVornicAttributeResult SetValueInCategory(const FString& Category, const FString& Name, const FString& Value);
	FVornicAttributeResult RemoveValue(const FString& Name);
	FVornicAttributeResult RemoveValueFromCategory(const FString& Category, const FString& Name);

private:
	// FString keys hash and compare without case.
	TMap<FString, TMap<FString, FString>> Categories;
};

// The feedback cards notes are filed under: the built-in "General Notes" card and the cards authored
// for the scene, looked up by name (case ignored), with card ids derived from names.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VornicFeedbackCards.generated.h"

USTRUCT(BlueprintType)
struct VORNICRIZIZIRI_API FVornicFeedbackCard
{
	GENERATED_BODY()

	UPROPERTY(BlueprintReadWrite)
	FString Cid;
	UPROPERTY(BlueprintReadWrite)
	FString Name;
	UPROPERTY(BlueprintReadWrite)
	FString Title;
	UPROPERTY(BlueprintReadWrite)
	FString Prompt;
	UPROPERTY(BlueprintReadWrite)
	bool bMandatory = false;
	UPROPERTY(BlueprintReadWrite)
	bool bBuiltin = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicFeedbackCards : public UObject
{
	GENERATED_BODY()

public:
	static FString GeneralNotesName();
	static FVornicFeedbackCard MakeGeneralNotes();
	// "card:" and the lower-case letters and digits of the name, other runs of characters as one dash.
	static FString CidFromName(const FString& Name);

	// The card of that name: the built-in one for an empty name or its own, an authored one, else a
	// new unpublished card (not stored).
	FVornicFeedbackCard Find(const FString& Name) const;
	// Replaces the authored cards; the built-in card cannot be replaced, a later card of the same name
	// replaces an earlier one in its place.
	void SetAuthored(const TArray<FVornicFeedbackCard>& Cards);
	void GetAuthored(TArray<FVornicFeedbackCard>& Out) const;
	bool IsPublished(const FString& Name) const;

private:
	static FString Key(const FString& Name) { return Name.ToLower(); }

	FVornicFeedbackCard GeneralNotes = MakeGeneralNotes();
	// By lower-case name.
	TMap<FString, FVornicFeedbackCard> AuthoredByName;
	TArray<FString> AuthoredOrder;
};

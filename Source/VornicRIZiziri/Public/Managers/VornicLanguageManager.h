// The written language that the scene's translations use.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VornicLanguageManager.generated.h"

DECLARE_MULTICAST_DELEGATE_OneParam(FOnVornicWrittenLanguageChanged, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicLanguageManager : public UObject
{
	GENERATED_BODY()

public:
	// Stores the written-language tag used for translations; listeners hear of a change.
	void SetSelectedLanguageTag(const FString& Tag);
	const FString& GetSelectedLanguageTag() const { return SelectedLanguageTag; }

	FOnVornicWrittenLanguageChanged OnWrittenLanguageChanged;

private:
	FString SelectedLanguageTag;
};

// Writes down every navigation-mode answer the loading dialogs raise, as "Mode/360/MR".
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicUserWidget.h"
#include "UObject/Object.h"
#include "ModeEventProbe.generated.h"

UCLASS()
class UModeEventProbe : public UObject
{
	GENERATED_BODY()

public:
	// AddDynamic needs a reflected function, so OnMode cannot lose this macro.
	UFUNCTION()
	void OnMode(UVornicUserWidget* Sender, const FVornicEventData& Data)
	{
		(void)Sender;
		Answers.Add(FString::Printf(TEXT("%d/%d/%d"), Data.GetVal(TEXT("Mode")).GetInt(), Data.GetVal(TEXT("b360SceneType")).GetBool() ? 1 : 0,
			Data.GetVal(TEXT("IsMR")).GetBool() ? 1 : 0));
	}
	// Answers in order of arrival; nothing here empties the list, so the test resets it between
	// cards.
	TArray<FString> Answers;
};

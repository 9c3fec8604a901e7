// The name tag above another user's avatar: the user's name and whether they are speaking.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicUserWidget.h"
#include "VornicUserAvatarName.generated.h"

class UTextBlock;
class UImage;

UCLASS()
class VORNICRIZIZIRI_API UVornicUserAvatarName : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	UFUNCTION(BlueprintCallable)
	virtual void SetName(const FString& InName);
	UFUNCTION(BlueprintCallable)
	virtual void SetIsTalking(bool bInIsTalking);

	const FString& GetShownName() const { return ShownName; }
	bool IsTalkingShown() const { return bTalkingShown; }

protected:
	// A name line over a talking indicator, made when the widget is first initialised.
	void NativeOnInitialized() override;

private:
	UPROPERTY()
	UTextBlock* NameText = nullptr;
	UPROPERTY()
	UImage* TalkingIndicator = nullptr;
	FString ShownName;
	bool bTalkingShown = false;
};

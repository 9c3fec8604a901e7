// A one-line rounded label that never takes clicks; the UI manager shows the room connection's notice
// in one while the user is in VR, where there is no toast stack.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicSceneUINoticePill.generated.h"

class UTextBlock;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUINoticePill : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// May be set before or after the pill is built.
	void SetText(const FString& InText);
	const FString& GetText() const { return Text; }
	UTextBlock* GetLabel() const { return Label; }

protected:
	void BuildLayout() override;

private:
	FString Text;
	UPROPERTY(Transient)
	UTextBlock* Label = nullptr;
};

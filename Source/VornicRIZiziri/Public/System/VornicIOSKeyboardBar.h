// UVornicIOSKeyboardBar: the keyboard bar for touch devices. Not created on this platform; its
// operations do nothing here.
#pragma once

#include "CoreMinimal.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Templates/SharedPointer.h"
#include "VornicIOSKeyboardBar.generated.h"

class SWidget;

UCLASS()
class VORNICRIZIZIRI_API UVornicIOSKeyboardBar : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	bool ShouldCreateSubsystem(UObject* Outer) const override;
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

private:
	TWeakPtr<SWidget> BarWidget;
	FString BarText;
};

// The column of short screen messages, newest at the bottom, in front of everything on screen.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicUserWidget.h"
#include "VornicScreenMessageContainer.generated.h"

class UVerticalBox;

UCLASS()
class VORNICRIZIZIRI_API UVornicScreenMessageContainer : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	// False unless the layout binds VerticalBox.
	bool Initialize() override;

	UPROPERTY(meta = (BindWidget))
	UVerticalBox* VerticalBox = nullptr;
};

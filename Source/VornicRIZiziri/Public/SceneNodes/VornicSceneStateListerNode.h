// An in-world list of the scene states the user can apply, with its title and colours.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicSceneStateListerNode.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicSceneStateListerNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	void SetTitle(const FString& InTitle) { Title = InTitle; }
	void SetTitleFontColor(const FLinearColor& Color) { TitleFontColor = Color; }
	void SetMaxStringLength(int32 Length) { MaxStringLength = Length; }
	void SetSceneStatesPerPage(int32 Count) { SceneStatesPerPage = Count; }
	void SetIsMaxStringLengthEnabled(bool b) { bIsMaxStringLengthEnabled = b; }
	void SetIsListBackgroundEnabled(bool b) { bIsListBackgroundEnabled = b; }
	void SetListBackgroundColor(const FLinearColor& Color) { ListBackgroundColor = Color; }
	void SetSceneStateFontColor(const FLinearColor& Color) { SceneStateFontColor = Color; }

	FString Title;
	FLinearColor TitleFontColor = FLinearColor::White;
	int32 MaxStringLength = 0;
	int32 SceneStatesPerPage = 0;
	bool bIsMaxStringLengthEnabled = false;
	bool bIsListBackgroundEnabled = false;
	FLinearColor ListBackgroundColor = FLinearColor::Black;
	FLinearColor SceneStateFontColor = FLinearColor::White;
};

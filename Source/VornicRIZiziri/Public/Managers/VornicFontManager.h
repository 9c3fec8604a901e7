// The fonts of the scene's texts, kept by one actor that the server spawns: font files of the
// package's resources become runtime fonts (copies of the template font with the file's face),
// made once by name, and the scene font can be switched on every machine.
#pragma once

#include "CoreMinimal.h"
#include "Engine/Font.h"
#include "GameFramework/Actor.h"
#include "VornicFontManager.generated.h"

class UFontFace;

UCLASS()
class VORNICRIZIZIRI_API AVornicFontManager : public AActor
{
	GENERATED_BODY()

public:
	AVornicFontManager();

	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

	// Switches the font of the scene's texts to the font file (runs on the server and every client).
	UFUNCTION(BlueprintCallable, NetMulticast, Reliable)
	void SetSceneTextFont(const FString& FileName);
	void SetSceneTextFont_Internal(FString FileName);
	// Makes the runtime font of the package's font file of that name unless it exists; false
	// without the template font, for a name that is not a plain file name, or when the file is
	// missing or not a font FreeType can open.
	bool LoadNewDynamicFont(FString FontName);
	// The runtime font for the name, made on first request; null when it cannot be made.
	UFont* GetOrLoadFont(const FString& FontName);

	// The template of runtime fonts ("/Game/VornicGUI/Fonts/DynamicFont"); null when it is missing.
	UPROPERTY()
	UFont* DynamicFont = nullptr;
	// The face most recently made from a file.
	UPROPERTY()
	UFontFace* DynamicFontFace = nullptr;
	bool bSceneTextFontSet = false;
	// The font chosen for scene texts, null until one loads.
	UPROPERTY()
	UFont* SceneTextFont = nullptr;

private:
	// Runtime fonts by the name they were asked for (ignoring case).
	TMap<FString, UFont*> LoadedFontsByName;
	UPROPERTY()
	TArray<UFont*> LoadedFonts;
};

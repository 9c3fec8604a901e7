// The fonts of the scene's texts, kept by one actor that the server spawns: font files of the
// package's resources are loaded once by name, and the scene font can be switched on every machine.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicFontManager.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicFontManager : public AActor
{
	GENERATED_BODY()

public:
	AVornicFontManager();

	// Switches the font of the scene's texts to the font file (runs on the server and every client).
	UFUNCTION(NetMulticast, Reliable)
	void SetSceneTextFont(const FString& FileName);
	void SetSceneTextFont_Internal(FString FileName);
	// Loads the font file of that name from the package's resources unless it is loaded already;
	// false when there is no such readable font file.
	bool LoadNewDynamicFont(FString FontName);
	// The font file's bytes, loaded on first request; null when it cannot be loaded.
	const TArray<uint8>* GetOrLoadFont(const FString& FontName);

	bool bSceneTextFontSet = false;
	// The scene font's file name, once one has been switched to.
	FString SceneTextFontName;

private:
	// Loaded font files by the name they were asked for (ignoring case).
	TMap<FString, TArray<uint8>> LoadedFontsByName;
};

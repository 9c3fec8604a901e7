// Records of the VR section's scene content: notes, drawings, grass generators, voice commands,
// written languages and AI agents.
#pragma once

#include "CoreMinimal.h"
#include "Internationalization/Text.h"
#include "Readers/VornicLoadedMaterials.h"

struct VORNICRIZIZIRI_API FVornicLoadedNote : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::Note; }
	FText Text;
	FVector Location = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
	FVornicLoadedTexturePtr CaptureImage;
	// Full paths, in stored order.
	TArray<FString> VoiceRecordings;
	TArray<TArray<FVector>> Strokes;
};

struct VORNICRIZIZIRI_API FVornicLoadedDrawing : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::Drawing; }
	TArray<FVector> Points;
};

struct VORNICRIZIZIRI_API FVornicLoadedGrassTexture : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::GrassPart; }
	FVornicLoadedTexturePtr Diffuse;
	FVornicLoadedTexturePtr Normal;
	FVornicLoadedTexturePtr Ambient;
	bool bColorVariation = false;
	int32 ImageWidth = 0;
};

struct VORNICRIZIZIRI_API FVornicLoadedGrassPreset : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::GrassPart; }
	FString Name;
	float Density = 0.0f;
	TArray<FVornicLoadedGrassTexture> Textures;
};

struct VORNICRIZIZIRI_API FVornicLoadedGrass : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::Grass; }
	float Density = 0.0f;
	FString Name;
	TArray<FVornicLoadedGrassPreset> Presets;
	TArray<FVornicGUID> Nodes;
};

struct VORNICRIZIZIRI_API FVornicLoadedVoiceCommand : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::VoiceCommand; }
	FVornicGUID CommandGuid;
	FString CommandName;
	// (language tag, phrase text), several per tag.
	TMultiMap<FString, FString> LocalizedCommands;
};

struct VORNICRIZIZIRI_API FVornicLoadedWrittenLanguage : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::WrittenLanguage; }
	FString LocaleName;
	FString LocaleTag;
	TArray<FVornicGUID> Guids;
	// Source text to translated text; keys compare without regard to case.
	TMap<FString, FString> Translations;
};

struct VORNICRIZIZIRI_API FVornicLoadedAIAgent : FVornicLoadedData
{
	int32 GetType() const override { return EVornicLoadedKind::AIAgent; }
	FString Name;
	FString Instructions;
	FVornicGUID VariableGuid;
	int32 ResponseMaxLength = 0;
	bool bVoiceEnabled = false;
	FString VoicePreset;
	// "Realtime" or "REST".
	FString ConnectionType = TEXT("REST");
};

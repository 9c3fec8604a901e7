// A material that plays a video file or stream, with the sound of the video placed in the scene.
#pragma once

#include "CoreMinimal.h"
#include "Materials/VornicMaterial.h"
#include "Misc/Optional.h"
#include "Sound/SoundAttenuation.h"
#include "VornicVideoMaterial.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicVideoMaterial : public AVornicMaterial
{
	GENERATED_BODY()

public:
	void SetFilename(const FString& InFileName) { FileName = InFileName; }
	void SetMute(bool b) { bMute = b; }
	void SetNotInteractive(bool b) { bNotInteractive = b; }
	void SetPlayOnStart(bool b) { bPlayOnStart = b; }
	void SetLoop(bool b) { bLoop = b; }
	void SetOriginalMaterialGUID(const FVornicGUID& Guid) { OriginalMaterialGUID = Guid; }
	// The basic material the video draws into (of the video material type).
	void SetBasicVideoMaterial(UVornicBasicMaterial* InMaterial) { SetBasicMaterial(InMaterial, false); }
	void SetEnableOcclusion(bool b) { bEnableOcclusion = b; }
	// The sound's attenuation: none (a 2D sound) for null, else a copy of the settings.
	void SetSoundAttenuationSettings(const FSoundAttenuationSettings* Settings)
	{
		Attenuation = Settings ? TOptional<FSoundAttenuationSettings>(*Settings) : TOptional<FSoundAttenuationSettings>();
	}

	FString FileName;
	bool bMute = false;
	bool bNotInteractive = false;
	bool bPlayOnStart = false;
	bool bLoop = false;
	bool bEnableOcclusion = false;
	FVornicGUID OriginalMaterialGUID;
	TOptional<FSoundAttenuationSettings> Attenuation;
};

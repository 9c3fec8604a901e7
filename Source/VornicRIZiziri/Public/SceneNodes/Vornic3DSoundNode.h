// A sound source of the scene: a sound file played at the node, in 3D with its attenuation or as a
// 2D sound.
#pragma once

#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Sound/SoundAttenuation.h"
#include "Vornic3DSoundNode.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornic3DSoundNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	void SetFileName(const FString& InFileName) { FileName = InFileName; }
	void SetLoop(bool b) { bLoop = b; }
	void SetPlayOnStart(bool b) { bPlayOnStart = b; }
	void SetRange(float InRange) { Range = InRange; }
	// None (a 2D sound) for null, else a copy of the settings.
	void SetSoundAttenuationSettings(const FSoundAttenuationSettings* Settings)
	{
		Attenuation = Settings ? TOptional<FSoundAttenuationSettings>(*Settings) : TOptional<FSoundAttenuationSettings>();
	}

	FString FileName;
	bool bLoop = false;
	bool bPlayOnStart = false;
	float Range = 0.0f;
	TOptional<FSoundAttenuationSettings> Attenuation;
};

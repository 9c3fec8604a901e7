// The 360-image reader: opens a plain panorama picture as a scene of the document node and one VR
// camera that shows it. It does not decode the picture; the game thread loads it from the camera's path.
#pragma once

#include "CoreMinimal.h"
#include "Readers/VornicReader.h"

class VORNICRIZIZIRI_API FVornic360ImageReader : public IVornicReader
{
public:
	// "jpg", "jpeg", "png", "bmp".
	static void SupportedExtensions(TArray<FString>& OutExtensions);
	// The extension without its dot, compared without regard to case.
	static bool IsSupported(const FString& Extension);

	bool Init(const FReaderInitData& InitData) override;
	// A missing or unreadable picture fails with code 0; otherwise the scene's records are queued.
	void ReadAsync() override;
	void CreateVRCamera(const FString& PicturePath);

	FString FilePath;
};

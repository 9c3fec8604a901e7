// The scene manager's off-screen captures through its scene-capture actor, each inside the
// render-state bracket so that the picture does not depend on what the user sees at the time.
#include "Managers/VornicViewerSceneManager.h"

#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Materials/VornicBasicMaterial.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicSceneCapture2D.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	constexpr int32 NormalState = int32(EVornicSceneRenderState::Normal);

	UTexture2D* NewTexture(UObject* Outer)
	{
		// The platform data starts without size or mips. The capture that receives the texture has
		// to fill it.
		UTexture2D* Texture = NewObject<UTexture2D>(Outer);
		Texture->SetPlatformData(new FTexturePlatformData());
		return Texture;
	}
}

AVornicSceneCapture2D* UVornicViewerSceneManager::GetSceneCapture() const
{
	return SceneCapture.Get();
}

void UVornicViewerSceneManager::CaputreSceneFromView(const FTransform& View, int32 State, int32 Mode)
{
	AVornicSceneCapture2D* Capture = SceneCapture.Get();
	if (!Capture)
	{
		return;
	}
	// Mode 0 passes true to the begin and false to the end, mode 1 the reverse, and other values
	// pass true to both. A call with 0 followed by one with 1 thus has one true begin and one true
	// end between them.
	Capture->BeginCapture(State, Mode != 1, true);
	Capture->CaptureSceneFromView(View, 90.0f);
	Capture->EndCapture(Mode != 0, true);
}

bool UVornicViewerSceneManager::CaptureSceneToImage(const FTransform& View, TArray<FColor>& OutPixels, const FIntRect& Rect)
{
	AVornicSceneCapture2D* Capture = SceneCapture.Get();
	if (!Capture)
	{
		return false;
	}
	// The render state is switched only when it is not Normal already, and the same flag goes to
	// the end so that both halves of the bracket agree.
	const bool bSwitch = int32(AVornicViewerGameState::GetRenderState()) != NormalState;
	Capture->BeginCapture(NormalState, true, bSwitch);
	// Multiplied in 64 bits so that a large rectangle cannot overflow. A 100 by 50 rectangle needs
	// at least 5000 pixels back, and fewer count as failure.
	const int64 Area = int64(Rect.Max.X - Rect.Min.X) * int64(Rect.Max.Y - Rect.Min.Y);
	const bool bOk = Capture->CaptureSceneToImage(View, OutPixels, Rect, 90.0f) && int64(OutPixels.Num()) >= Area;
	Capture->EndCapture(true, bSwitch);
	return bOk;
}

UTexture2D* UVornicViewerSceneManager::CaptureSceneToTexture2D(const FTransform& View, const FIntRect& Rect, float FOV, UObject* Outer)
{
	AVornicSceneCapture2D* Capture = SceneCapture.Get();
	// The texture is made only when there is a capture to fill it, and under an owner: one made in
	// the transient package and dropped would never be freed.
	if (!Capture)
	{
		return nullptr;
	}
	UTexture2D* Texture = NewTexture(Outer ? Outer : this);
	const bool bSwitch = int32(AVornicViewerGameState::GetRenderState()) != NormalState;
	Capture->BeginCapture(NormalState, true, bSwitch);
	const bool bOk = Capture->CaptureSceneToTexture2D(View, Texture, Rect, FOV);
	// Ended before the result is looked at, so a failed capture also leaves the bracket.
	Capture->EndCapture(true, bSwitch);
	if (!bOk)
	{
		// Nobody receives the texture after a failure, so it is marked for the garbage collector.
		Texture->MarkAsGarbage();
		return nullptr;
	}
	return Texture;
}

void UVornicViewerSceneManager::CaptureMaterailPreview(UVornicBasicMaterial* Material)
{
	if (!Material)
	{
		return;
	}
	if (!Material->PreviewTexture)
	{
		Material->PreviewTexture = NewTexture(Material);
	}
	else if (FTexturePlatformData* Data = Material->PreviewTexture->GetPlatformData())
	{
		// The texture object is kept, so whoever holds it stays connected to the preview. Its old
		// mips are dropped before the new picture is written.
		Data->Mips.Empty();
	}
	if (AVornicSceneCapture2D* Capture = SceneCapture.Get())
	{
		// Bound once per capture actor. Without the check, each preview would add another handler
		// and one finished preview would be reported several times. The weak binding ends with
		// this manager.
		if (!Capture->OnMaterialPreviewWritten.IsBoundToObject(this))
		{
			Capture->OnMaterialPreviewWritten.AddWeakLambda(this, [this]() { OnMaterialPreviewReady.ExecuteIfBound(); });
		}
		Capture->CaptureMaterail(Material);
	}
}

UTextureRenderTarget2D* UVornicViewerSceneManager::GetCapturedSceneRenderTarget() const
{
	const AVornicSceneCapture2D* Capture = SceneCapture.Get();
	return Capture ? Capture->GetSceneRenderTarget() : nullptr;
}

void UVornicViewerSceneManager::HideActorFromSceneCapture(AActor* Actor)
{
	if (AVornicSceneCapture2D* Capture = SceneCapture.Get())
	{
		Capture->HideActor(Actor);
	}
}

void UVornicViewerSceneManager::UnhideActorFromSceneCapture(AActor* Actor)
{
	if (AVornicSceneCapture2D* Capture = SceneCapture.Get())
	{
		Capture->UnhideActor(Actor);
	}
}

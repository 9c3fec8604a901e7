// FVornicStereoCamera: the stereo rendering device for quad-buffer 3D screens and beam-splitter
// mirror rigs. Both eyes are drawn side by side into one target of twice the window width; each eye
// is shifted sideways and given an off-axis projection so that the convergence distance lies on the
// screen plane. The strength is a fraction of the view width, so depth does not depend on the scene's
// scale or the field of view.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Ticker.h"
#include "StereoRenderTargetManager.h"
#include "StereoRendering.h"

class FRDGBuilder;
class FRDGTexture;

// Which eye a beam-splitter rig sees through its mirror (and the viewer pre-mirrors).
enum class EVornicStereoMirroredPanel : uint8
{
	Left = 0,
	Right = 1,
};

// The process-wide stereo settings, shared by the device, the console commands and the settings file.
namespace VornicStereo
{
	// Disparity of the far background as a fraction of the view width (0 to 0.2).
	extern VORNICRIZIZIRI_API double GStereoStrength;
	// Distance in centimetres that lies on the screen plane, and the distance it eases towards.
	extern VORNICRIZIZIRI_API double GConvergenceCm;
	extern VORNICRIZIZIRI_API double GTargetConvergenceCm;
	extern VORNICRIZIZIRI_API bool GAutoConvergence;
	// Multiplies the traced distance (0.1 to 3.0).
	extern VORNICRIZIZIRI_API double GConvergenceFactor;
	// Easing rate of the convergence per second (0.5 to 30).
	extern VORNICRIZIZIRI_API double GSmoothingSpeed;
	extern VORNICRIZIZIRI_API bool GSwapEyes;
	extern VORNICRIZIZIRI_API bool GShowZeroPlane;
	extern VORNICRIZIZIRI_API bool GMirrorDoneByViewer;
	extern VORNICRIZIZIRI_API EVornicStereoMirroredPanel GMirroredPanel;
	// Replaces both eyes by the set-up pattern; never saved.
	extern VORNICRIZIZIRI_API bool GShowTestPattern;

	// Section of the game user settings that holds them.
	VORNICRIZIZIRI_API extern const TCHAR* const SettingsSection;

	// Puts every setting back to its initial value (process start).
	VORNICRIZIZIRI_API void ResetSettings();
}

class VORNICRIZIZIRI_API FVornicStereoCamera : public IStereoRendering, public IStereoRenderTargetManager
{
public:
	~FVornicStereoCamera() override = default;

	// Installs the device when the command line asks for quad-buffer stereo (and not for a display
	// cluster); true when a device is installed after the call.
	static bool Install();
	// The installed device; null before Install succeeded.
	static TSharedPtr<FVornicStereoCamera, ESPMode::ThreadSafe> GetInstalledDevice();

	static void LoadSettings();
	static void SaveSettings();

	static void SetMirrorDoneByViewer(bool bMirror) { VornicStereo::GMirrorDoneByViewer = bMirror; }
	static bool GetMirrorDoneByViewer() { return VornicStereo::GMirrorDoneByViewer; }
	static void SetMirroredPanel(EVornicStereoMirroredPanel Panel) { VornicStereo::GMirroredPanel = Panel; }
	static EVornicStereoMirroredPanel GetMirroredPanel() { return VornicStereo::GMirroredPanel; }

	// The core-ticker step of auto convergence; always keeps ticking.
	static bool TickAutoConvergence(float DeltaSeconds);

	// Tangents of the half field-of-view angles of the game view; false when unknown.
	bool GetCameraFrustum(double& TanHalfHorizontal, double& TanHalfVertical) const;

	// IStereoRendering
	bool IsStereoEnabled() const override { return bStereoEnabled; }
	bool EnableStereo(bool bStereo = true) override
	{
		bStereoEnabled = bStereo;
		return bStereo;
	}
	void AdjustViewRect(int32 ViewIndex, int32& X, int32& Y, uint32& SizeX, uint32& SizeY) const override;
	void CalculateStereoViewOffset(const int32 ViewIndex, FRotator& ViewRotation, const float WorldToMeters, FVector& ViewLocation) override;
	FMatrix GetStereoProjectionMatrix(const int32 ViewIndex) const override;
	void InitCanvasFromView(FSceneView* InView, UCanvas* Canvas) override
	{
		(void)InView;
		(void)Canvas;
	}
	void RenderTexture_RenderThread(FRDGBuilder& GraphBuilder, FRDGTexture* BackBuffer, FRDGTexture* SrcTexture, FVector2D WindowSize) const override;
	IStereoRenderTargetManager* GetRenderTargetManager() override { return this; }

	// IStereoRenderTargetManager
	bool ShouldUseSeparateRenderTarget() const override { return bStereoEnabled; }
	void UpdateViewport(bool bUseSeparateRenderTarget, const FViewport& Viewport, SViewport* ViewportWidget = nullptr) override
	{
		(void)bUseSeparateRenderTarget;
		(void)Viewport;
		(void)ViewportWidget;
	}
	void CalculateRenderTargetSize(const FViewport& Viewport, uint32& InOutSizeX, uint32& InOutSizeY) override;
	bool NeedReAllocateViewportRenderTarget(const FViewport& Viewport) override;

	// The eye sign of a view: -1 for view 0, +1 for view 1, negated when the eyes are swapped.
	static double EyeSign(int32 ViewIndex);
	// The size of the last render target handed out.
	FIntPoint GetRenderTargetSize() const { return FIntPoint(RenderTargetSize[0], RenderTargetSize[1]); }
	// Number of eye slices of the last back buffer presented (0 before the first frame).
	int32 GetLastPresentedSlices() const;

private:
	bool bStereoEnabled = false;
	int32 RenderTargetSize[2] = {0, 0};
};

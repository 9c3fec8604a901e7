#pragma once

#include "VornicBasicCamera.h"
#include "VornicMatrix.h"
#include "VornicString.h"

#include <cstdint>
#include <vector>

namespace Vornic
{

class CVornic3DObject;
class CVornicBasicMaterial;
class CVornicCamera;
class CVornicDocument;
class CVornicMaterial;
class CVornicRenderingInfo;

// Data that one renderer keeps with a document or an object; renderers derive their own.
class CVornicRendererSpecificData
{
public:
	virtual ~CVornicRendererSpecificData();
};

// One image that an interactive renderer hands out; renderers derive their own.
class CVornicRtRendererBuffer
{
public:
	virtual ~CVornicRtRendererBuffer();
};

// Figures an interactive renderer reports; only renderers give them a meaning.
struct CVornicRtRendererStatistics
{
	uint64_t samples = 0;
	double resolutionScale = 1.0;
	double exposureScale = 1.0;
	double progress = 1.0;
	int pass = 0;
	int64_t elapsedMilliseconds = 0;
	int64_t memoryBytes = 0;
	int status = -1;
};

// The interface through which a renderer outside the library plugs in. Every operation that a
// renderer may leave alone has a default.
class CVornicRenderer
{
public:
	CVornicRenderer() = default;
	CVornicRenderer(const CVornicRenderer&) = default;
	CVornicRenderer& operator=(const CVornicRenderer&) = default;

	void SetKeepRenderWindow(bool keep) { m_keepRenderWindow = keep; }
	bool KeepRenderWindow() const { return m_keepRenderWindow; }
	void SetWaitForFinished(bool wait) { m_waitForFinished = wait; }
	bool WaitForFinished() const { return m_waitForFinished; }

	// What every renderer supplies.
	virtual ~CVornicRenderer();
	virtual CVornicString RendererName() const = 0;
	virtual bool Render(CVornicDocument* document, CVornicRenderingInfo* settings, CVornicString outputPath) = 0;
	virtual void StopRender() = 0;
	virtual bool IsRendering() const = 0;
	virtual double RenderProgress() const = 0;
	virtual CVornicRenderingInfo* CreateRenderingInfo() = 0;
	virtual bool IsAvailable() const = 0;

	virtual CVornicString EnvironmentMap(bool resolved);
	virtual void SetEnvironmentMap(CVornicString path);
	virtual CVornicString BackgroundImage(bool& useImage, bool resolved);
	virtual void SetBackgroundImage(CVornicString path);
	virtual void SetEnvTransform(CVornicMatrix transform);
	virtual bool PreRenderValidate(CVornicDocument* document, bool interactive);
	virtual bool CanBake();
	virtual bool Bake(CVornicDocument* document, CVornicString outputFolder, std::vector<CVornic3DObject*> objects);
	virtual bool PreBakeValidate(std::vector<CVornic3DObject*> objects, double texelDensity);
	virtual void SetRendererSpecificData(CVornicRendererSpecificData* data);
	virtual CVornicRendererSpecificData* GetRendererSpecificData();
	virtual CVornicString RecommendedMaterialGenerator(CVornicBasicMaterial* material);
	// Whether the renderer can show the material as it is.
	virtual bool SupportsMaterial(CVornicBasicMaterial* material) = 0;
	virtual bool IsRealTimeRenderer();

private:
	bool m_keepRenderWindow = true;
	bool m_waitForFinished = true;
	bool m_realTime = false;
};

// The interface of interactive renderers. Its own window and wait flags hide the base's: the
// value seen depends on the type through which the renderer is used.
class CVornicRealTimeRenderer : public CVornicRenderer
{
public:
	void SetKeepRenderWindow(bool keep) { m_keepRenderWindow = keep; }
	bool KeepRenderWindow() const { return m_keepRenderWindow; }
	void SetWaitForFinished(bool wait) { m_waitForFinished = wait; }
	bool WaitForFinished() const { return m_waitForFinished; }
	void startNavigation() { m_navigating = true; }
	void endNavigation() { m_navigating = false; }
	bool IsNavigating() const { return m_navigating; }

	CVornicString EnvironmentMap(bool resolved) override;
	void SetEnvironmentMap(CVornicString path) override;
	CVornicString BackgroundImage(bool& useImage, bool resolved) override;
	void SetBackgroundImage(CVornicString path) override;
	void SetEnvTransform(CVornicMatrix transform) override;
	bool PreRenderValidate(CVornicDocument* document, bool interactive) override;
	bool CanBake() override;
	bool Bake(CVornicDocument* document, CVornicString outputFolder, std::vector<CVornic3DObject*> objects) override;
	bool PreBakeValidate(std::vector<CVornic3DObject*> objects, double texelDensity) override;
	void SetRendererSpecificData(CVornicRendererSpecificData* data) override;
	CVornicRendererSpecificData* GetRendererSpecificData() override;
	CVornicString RecommendedMaterialGenerator(CVornicBasicMaterial* material) override;
	bool IsRealTimeRenderer() override;

	// Draws one frame into the renderer's frame buffer.
	virtual bool RenderFrame() = 0;
	virtual bool StartRealTimeRendrer(CVornicDocument* document, bool a, bool b, CVornicString path, bool c, bool d, int width, int height, bool e,
		bool f);
	virtual void StopRealTimeRendrer();
	virtual bool PrepareTextureBakingRenderer(CVornicDocument* document);
	virtual bool BakeTexture(CVornicString path);
	virtual void StopBakeTexture();
	virtual void LoadScene(CVornicDocument* document);
	virtual void UpdateCamera(CVornicCamera* camera, bool immediately);
	virtual void UpdateMaterial(CVornicMaterial* material);
	virtual void UpdateMaterial(std::vector<CVornic3DObject*>& objects);
	virtual void ReloadScene(CVornicDocument* document);
	virtual void ResizeFrameBuffer(int width, int height, bool a, bool b);
	virtual bool RenderedImageBuffer(std::vector<CVornicRtRendererBuffer*>& buffers);
	virtual void SetIsRealTimeRenderer(bool realTime);
	virtual void ImageSize(uint64_t& width, uint64_t& height);
	virtual CVornicRtRendererStatistics GetStatistics();
	virtual bool ShowRtRendererStatistics();
	virtual void SetHdrScale(double scale);
	virtual bool SaveRtImage(CVornicString path, bool a, bool b);
	virtual void SetIsRealTimeRendererLocked(bool locked, bool a);
	virtual void GetRealTimeRendererStatus(bool& a, bool& b);
	virtual bool GetIsRealTimeRendererLocked();
	virtual CVornicBasicCamera GetLastBasicCamera();
	virtual void SetEnvRotationAngle(double angle);
	virtual void SetOutputImageFileName(CVornicString name);
	virtual void PauseResumeRealTimeRender();
	virtual bool IsRtRenderingPaused();

private:
	bool m_keepRenderWindow = true;
	bool m_waitForFinished = true;
	bool m_realTime = true;
	bool m_navigating = false;
};

} // namespace Vornic

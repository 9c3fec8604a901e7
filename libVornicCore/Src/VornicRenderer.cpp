/*
 * Supplies do-nothing answers for the optional operations of the renderer interfaces, so a
 * renderer overrides only what it supports. CanBake and attempts to work answer false, validation
 * answers true, getters return empty or default values and, apart from SetIsRealTimeRenderer,
 * setters drop what they are given. CVornicRealTimeRenderer repeats the base's defaults instead of
 * calling them, so a default changed in one class must be changed in the other too. The only state
 * read here is the m_realTime flag that each class has for itself.
 */
#include "VornicRenderer.h"

namespace Vornic
{

namespace
{
// Shared by both classes, so they recommend the same generator unless overridden.
const wchar_t* const kRecommendedMaterialGenerator = L"icon.sim";
}

CVornicRendererSpecificData::~CVornicRendererSpecificData() = default;
CVornicRtRendererBuffer::~CVornicRtRendererBuffer() = default;

// ---------------------------------------------------------------------------------------------
// CVornicRenderer

CVornicRenderer::~CVornicRenderer() = default;

CVornicString CVornicRenderer::EnvironmentMap(bool)
{
	return CVornicString();
}

void CVornicRenderer::SetEnvironmentMap(CVornicString) {}

// The bool reference is left as the caller set it, so it needs a value before the call.
CVornicString CVornicRenderer::BackgroundImage(bool&, bool)
{
	return CVornicString();
}

void CVornicRenderer::SetBackgroundImage(CVornicString) {}
void CVornicRenderer::SetEnvTransform(CVornicMatrix) {}

bool CVornicRenderer::PreRenderValidate(CVornicDocument*, bool)
{
	return true;
}

bool CVornicRenderer::CanBake()
{
	return false;
}

bool CVornicRenderer::Bake(CVornicDocument*, CVornicString, std::vector<CVornic3DObject*>)
{
	return false;
}

// True means no objection, not that baking works; CanBake is the one to ask.
bool CVornicRenderer::PreBakeValidate(std::vector<CVornic3DObject*>, double)
{
	return true;
}

// The pointer is neither kept nor deleted, so it remains the caller's; the getter below answers
// null.
void CVornicRenderer::SetRendererSpecificData(CVornicRendererSpecificData*) {}

CVornicRendererSpecificData* CVornicRenderer::GetRendererSpecificData()
{
	return nullptr;
}

CVornicString CVornicRenderer::RecommendedMaterialGenerator(CVornicBasicMaterial*)
{
	return CVornicString(kRecommendedMaterialGenerator);
}

bool CVornicRenderer::IsRealTimeRenderer()
{
	// False unless a derived class overrides this: the flag is private and this class offers no
	// way to set it.
	return m_realTime;
}

// ---------------------------------------------------------------------------------------------
// CVornicRealTimeRenderer

CVornicString CVornicRealTimeRenderer::EnvironmentMap(bool)
{
	return CVornicString();
}

void CVornicRealTimeRenderer::SetEnvironmentMap(CVornicString) {}

CVornicString CVornicRealTimeRenderer::BackgroundImage(bool&, bool)
{
	return CVornicString();
}

void CVornicRealTimeRenderer::SetBackgroundImage(CVornicString) {}
void CVornicRealTimeRenderer::SetEnvTransform(CVornicMatrix) {}

bool CVornicRealTimeRenderer::PreRenderValidate(CVornicDocument*, bool)
{
	return true;
}

bool CVornicRealTimeRenderer::CanBake()
{
	return false;
}

bool CVornicRealTimeRenderer::Bake(CVornicDocument*, CVornicString, std::vector<CVornic3DObject*>)
{
	return false;
}

bool CVornicRealTimeRenderer::PreBakeValidate(std::vector<CVornic3DObject*>, double)
{
	return true;
}

void CVornicRealTimeRenderer::SetRendererSpecificData(CVornicRendererSpecificData*) {}

CVornicRendererSpecificData* CVornicRealTimeRenderer::GetRendererSpecificData()
{
	return nullptr;
}

CVornicString CVornicRealTimeRenderer::RecommendedMaterialGenerator(CVornicBasicMaterial*)
{
	return CVornicString(kRecommendedMaterialGenerator);
}

bool CVornicRealTimeRenderer::IsRealTimeRenderer()
{
	// Reads this class's own flag, true by default; the base's flag of the same name stays false.
	return m_realTime;
}

bool CVornicRealTimeRenderer::StartRealTimeRendrer(CVornicDocument*, bool, bool, CVornicString, bool, bool, int, int, bool, bool)
{
	return false;
}

void CVornicRealTimeRenderer::StopRealTimeRendrer() {}

bool CVornicRealTimeRenderer::PrepareTextureBakingRenderer(CVornicDocument*)
{
	return false;
}

bool CVornicRealTimeRenderer::BakeTexture(CVornicString)
{
	return false;
}

void CVornicRealTimeRenderer::StopBakeTexture() {}
void CVornicRealTimeRenderer::LoadScene(CVornicDocument*) {}
void CVornicRealTimeRenderer::UpdateCamera(CVornicCamera*, bool) {}
void CVornicRealTimeRenderer::UpdateMaterial(CVornicMaterial*) {}
// A renderer that overrides only one UpdateMaterial hides the other by name; a using declaration
// brings it back.
void CVornicRealTimeRenderer::UpdateMaterial(std::vector<CVornic3DObject*>&) {}
void CVornicRealTimeRenderer::ReloadScene(CVornicDocument*) {}
void CVornicRealTimeRenderer::ResizeFrameBuffer(int, int, bool, bool) {}

bool CVornicRealTimeRenderer::RenderedImageBuffer(std::vector<CVornicRtRendererBuffer*>&)
{
	return false;
}

void CVornicRealTimeRenderer::SetIsRealTimeRenderer(bool realTime)
{
	m_realTime = realTime;
}

// Both references keep the caller's values, so set them beforehand.
void CVornicRealTimeRenderer::ImageSize(uint64_t&, uint64_t&) {}

CVornicRtRendererStatistics CVornicRealTimeRenderer::GetStatistics()
{
	// Default figures: progress 1.0 and status -1, with samples, time and memory at zero.
	return CVornicRtRendererStatistics();
}

bool CVornicRealTimeRenderer::ShowRtRendererStatistics()
{
	return false;
}

void CVornicRealTimeRenderer::SetHdrScale(double) {}

bool CVornicRealTimeRenderer::SaveRtImage(CVornicString, bool, bool)
{
	return false;
}

void CVornicRealTimeRenderer::SetIsRealTimeRendererLocked(bool, bool) {}
void CVornicRealTimeRenderer::GetRealTimeRendererStatus(bool&, bool&) {}

bool CVornicRealTimeRenderer::GetIsRealTimeRendererLocked()
{
	return false;
}

CVornicBasicCamera CVornicRealTimeRenderer::GetLastBasicCamera()
{
	return CVornicBasicCamera();
}

void CVornicRealTimeRenderer::SetEnvRotationAngle(double) {}
void CVornicRealTimeRenderer::SetOutputImageFileName(CVornicString) {}
void CVornicRealTimeRenderer::PauseResumeRealTimeRender() {}

// Goes with PauseResumeRealTimeRender, which does nothing by default; a renderer that can pause
// overrides both.
bool CVornicRealTimeRenderer::IsRtRenderingPaused()
{
	return false;
}

} // namespace Vornic

#pragma once

#include "VornicColor.h"
#include "VornicDataMembersManager.h"
#include "VornicString.h"

#include <vector>

namespace Vornic
{

class CVornicBaseFunctorCopyFileForPacking;
class CVornicDravikRenderingInfo;
class CVornicRenderingInfo;

// Makes the rendering information of the named type, or none when it does not know the name.
using RenderingInfoCreationFunction = CVornicRenderingInfo* (*)(CVornicString& typeName);

// The settings of one rendering or export target, reflected by index and name and archived.
// Targets defined outside the library derive from it and fill in the hooks.
class CVornicRenderingInfo : public CVornicDataMembersManager
{
public:
	static constexpr int SPECIAL_COMMAND_COUNT_MEMBERS = kCountQuery;

	CVornicRenderingInfo();
	~CVornicRenderingInfo() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;

	virtual CVornicString Type() = 0;
	virtual void SetFastRenderSettings() {}
	virtual void SetHdrBackground(CVornicString /*imagePath*/, double /*value*/) {}
	virtual CVornicString GetBackplateImage() { return CVornicString(); }
	virtual void PrepareRenderingInfoForPacking(CVornicBaseFunctorCopyFileForPacking& /*functor*/) {}
	virtual void PrepareRenderingInfoForPackingUndo() {}
	virtual void FixHdrAndBackplatePaths(CVornicString /*folder*/) {}
	virtual CVornicDravikRenderingInfo* AsDravikRenderingInfo() { return nullptr; }
	virtual bool performCheckHdrResource() { return true; }

	static void RegisterRenderingInfoCreationFunction(RenderingInfoCreationFunction function);
	// The first object that a registered function makes for the name, in registration order.
	static CVornicRenderingInfo* CreateRenderingInfo(CVornicString& typeName);

	static std::vector<RenderingInfoCreationFunction> RenderingInfoCreationFunctions;

	unsigned int m_width = 640;
	unsigned int m_height = 480;
	// 0: bottom right.
	int m_watermarkLocation = 0;
	// A fraction of the output width.
	double m_watermarkWidth = 0.2;
	CVornicString m_watermarkImagePath;
	unsigned int m_predefinedDimensionsIndex = 0;
	double m_previewRatio = 0.3;
	bool m_readOnly = false;
	CVornicString m_displayName;
	CVornicString m_previewImage;
};

// The tablet-viewer export target: navigation, background and export options.
class CVornicRenderingInfoIPad : public CVornicRenderingInfo
{
public:
	CVornicRenderingInfoIPad();
	~CVornicRenderingInfoIPad() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;
	CVornicString Type() override { return CVornicString(L"CVornicRenderingInfoIPad"); }

	CVornicString m_template;
	bool m_keepCameraAboveGround = false;
	int m_navigationMode = 0;
	double m_lightPowerMultiplier = 1.0;
	CVornicColor m_backgroundColor{0.8, 0.8, 0.8, 1.0};
	CVornicString m_backgroundImage;
	bool m_backgroundUseImage = false;
	int m_backgroundFillMode = 0;
	bool m_playAnimationAtStart = false;
	bool m_exportAnnotations = false;
	bool m_exportPolylines = false;
	bool m_includeDictionary = false;
	// Kept as read and written back unchanged; no member exposes it.
	bool m_reservedFlag = false;
};

} // namespace Vornic

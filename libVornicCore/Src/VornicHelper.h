#pragma once

#include "Vornic3DVertex.h"
#include "VornicColor.h"
#include "VornicDataMembersManager.h"
#include "VornicID.h"
#include "VornicMatrix.h"
#include "VornicPtr.h"

#include <vector>

namespace Vornic
{

class CVornicSceneNode;

// The shape of a helper: positions, sizes, colours and display flags. Reference counted; the
// kind's class name (HelperType) is stored in archives and recreates the kind when read.
class CVornicBasicHelper : public CVornicDataMembersManager
{
public:
	using CreationFunction = CVornicBasicHelper* (*)(CVornicString&);

	explicit CVornicBasicHelper(bool selectable);
	~CVornicBasicHelper() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	// The base makes no copy.
	CVornicDataMembersManager* MakeCopy() override;
	virtual CVornicString HelperType() const = 0;
	virtual bool IsSelectable() const { return m_selectable; }
	virtual CVornicArchivable* Shape() { return nullptr; }
	void SetIsSelectable(bool selectable) { m_selectable = selectable; }

	// A new shape of the named kind with its defaults; names the library does not know go to the
	// registered functions in registration order; null when none answers.
	static CVornicBasicHelper* CreateBasicHelper(CVornicString& className);
	static void RegisterBasicHelperCreationFunction(CreationFunction creator);
	// The shape used wherever a helper has none: a point at the origin.
	static CVornicBasicHelper* CreateDefaultShape();

private:
	static std::vector<CreationFunction>& CreationFunctions();

	bool m_selectable;
};

// A point helper.
class CVornicHelper3DPoint : public CVornicBasicHelper
{
public:
	CVornicHelper3DPoint(CVornic3DVertex position = CVornic3DVertex(), double diameter = 1.0, CVornicMatrix transform = CVornicMatrix(),
		CVornicColor color = CVornicColor(0, 0, 1, 1), bool useAutoTransform = false);
	~CVornicHelper3DPoint() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	CVornicDataMembersManager* MakeCopy() override;
	CVornicString HelperType() const override { return CVornicString(L"CVornicHelper3DPoint"); }
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;

	virtual CVornic3DVertex Position() const { return m_position; }
	virtual void SetPosition(CVornic3DVertex position) { m_position = position; }
	CVornicColor Color() const { return m_color; }
	void SetColor(CVornicColor color) { m_color = color; }
	double Diametre() const { return m_diameter; }
	void SetDiametre(double diameter) { m_diameter = diameter; }
	bool UseAutoTransform() const { return m_useAutoTransform; }
	void SetUseAutoTransform(bool use) { m_useAutoTransform = use; }
	CVornicMatrix LocalTransform() const { return m_localTransform; }
	bool IsAlwaysOnTop() const { return m_alwaysOnTop; }
	void SetAlwaysOnTop(bool onTop) { m_alwaysOnTop = onTop; }

private:
	CVornic3DVertex m_position;
	CVornicColor m_color;
	double m_diameter;
	CVornicMatrix m_localTransform;
	bool m_useAutoTransform;
	bool m_alwaysOnTop = false;
};

// One shape attached to one scene node, with its number on the node and its display flags.
class CVornicHelper : public CVornicDataMembersManager
{
public:
	// Keeps its own copy of the shape (the default point for null or a shape that makes no copy).
	explicit CVornicHelper(CVornicPtr<CVornicBasicHelper> shape);
	~CVornicHelper() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;

	CVornicBasicHelper* BasicHelper() const { return m_shape.get(); }
	int ID() const { return m_id; }
	void SetID(int id) { m_id = id; }
	void SetSceneNode(CVornicSceneNode* node);
	CVornicSceneNode* SceneNode() const;
	void Hide(bool hide) { m_hidden = hide; }
	bool IsHidden() const { return m_hidden; }
	void SetVisibleOnSelectionOnly(bool only) { m_visibleOnSelectionOnly = only; }
	bool VisibleOnSelectionOnly() const { return m_visibleOnSelectionOnly; }
	void SetIsSaved(bool saved) { m_saved = saved; }
	bool IsSaved() const { return m_saved; }

private:
	int m_id = -1;
	CVornicID m_sceneNode;
	bool m_hidden = false;
	CVornicPtr<CVornicBasicHelper> m_shape;
	bool m_visibleOnSelectionOnly = false;
	bool m_saved = true;
};

} // namespace Vornic

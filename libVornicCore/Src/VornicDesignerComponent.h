#pragma once

#include "VornicAction.h"
#include "VornicColor.h"
#include "VornicReferenced.h"
#include "VornicString.h"
#include "VornicTextContainer.h"

#include <utility>
#include <vector>

namespace Vornic
{

using CVornicColorStops = std::vector<std::pair<double, CVornicColor>>;

// A positioned part of a 2D designer page.
class CVornicDesignerComponent : public CVornicReferenced
{
public:
	enum ComponentType : int
	{
		eComponentType_NONE = 0,
		eComponentType_TEXT = 1,
		eComponentType_LABEL = 2,
		eComponentType_LINK = 3,
		eComponentType_LINE = 4,
		eComponentType_RECT = 5,
		eComponentType_IMAGE = 6,
		eComponentType_3D_AREA = 7,
		eComponentType_FORM_TEXT_BOX = 8,
	};
	// Stored as it stands; 3 is a new component's mode.
	enum ShadingType : int
	{
		eShadingType_DEFAULT = 3,
	};

	CVornicDesignerComponent();
	CVornicDesignerComponent(const CVornicDesignerComponent& other);
	~CVornicDesignerComponent() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	virtual void SetType(ComponentType type) { m_type = type; }
	virtual ComponentType GetType() const { return m_type; }
	virtual void SetLocation(int x, int y);
	virtual int GetX() const { return m_x; }
	virtual int GetY() const { return m_y; }
	virtual int GetWidth() const { return m_width; }
	virtual int GetHeight() const { return m_height; }
	virtual void SetSize(int width, int height);
	virtual void SetZValue(int z) { m_z = z; }
	virtual int GetZValue() const { return m_z; }

	void SetAction(const CVornicAction& action) { m_action = action; }
	CVornicAction GetAction() const { return m_action; }

protected:
	// Version gate and OnBegin of every level: false when the level transfers nothing.
	static bool HasPayload(CVornicArchiveBase& archive);

	int m_width = 0;
	int m_height = 0;
	int m_x = 0;
	int m_y = 0;
	int m_z = 0;
	ComponentType m_type = eComponentType_NONE;
	CVornicAction m_action;
};

// A component with a fill: main and pen colours and a linear shading.
class CVornicDesignerColoredComponent : public CVornicDesignerComponent
{
public:
	CVornicDesignerColoredComponent();
	CVornicDesignerColoredComponent(const CVornicDesignerColoredComponent& other);
	~CVornicDesignerColoredComponent() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	virtual void SetBackgroundColor(CVornicColor color) { m_mainColor = color; }
	// Page coordinates of the shading points.
	virtual int GetX0() const { return m_x + m_x0; }
	virtual int GetY0() const { return m_y + m_y0; }
	virtual int GetR0() const { return m_r0; }
	virtual int GetX1() const { return m_x + m_x1; }
	virtual int GetY1() const { return m_y + m_y1; }
	virtual int GetR1() const { return m_r1; }
	virtual void SetShadingMode(ShadingType mode) { m_shadingMode = mode; }
	virtual ShadingType GetShadingMode() const { return m_shadingMode; }
	virtual CVornicColor GetMainColor() const { return m_mainColor; }
	virtual void SetPenColor(CVornicColor color) { m_penColor = color; }
	virtual CVornicColor GetPenColor() const { return m_penColor; }
	virtual CVornicColorStops& getLinearStops() { return m_stops; }
	virtual void SetLinearShading(int x0, int y0, int x1, int y1, const CVornicColorStops& stops);

protected:
	int m_x0 = 0;
	int m_x1 = 0;
	int m_y0 = 0;
	int m_y1 = 0;
	int m_r0 = 0;
	int m_r1 = 0;
	ShadingType m_shadingMode = eShadingType_DEFAULT;
	CVornicColor m_mainColor;
	CVornicColor m_penColor;
	CVornicColorStops m_stops;
};

// Rich text with its HTML form and an optional link.
class CVornicDesignerText : public CVornicDesignerColoredComponent
{
public:
	CVornicDesignerText();
	CVornicDesignerText(const CVornicDesignerText& other);
	~CVornicDesignerText() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	// Also rewrites the z-index of the HTML text.
	void SetZValue(int z) override;
	virtual CVornicString GetHtml() const { return m_html; }
	virtual void SetHtml(CVornicString html) { m_html = html; }
	virtual void AddTextContainer(CVornicTextContainer container) { m_containers.push_back(container); }
	virtual std::vector<CVornicTextContainer>& GetTextContainer() { return m_containers; }
	virtual void SetLink(CVornicString link) { m_link = link; }
	virtual CVornicString GetLink() const { return m_link; }
	virtual bool HasLink() const;

private:
	std::vector<CVornicTextContainer> m_containers;
	CVornicString m_html;
	CVornicString m_link;
};

class CVornicDesignerLabel : public CVornicDesignerText
{
public:
	CVornicDesignerLabel();
	CVornicDesignerLabel(const CVornicDesignerLabel& other);
	~CVornicDesignerLabel() override;
};

class CVornicDesignerLink : public CVornicDesignerText
{
public:
	CVornicDesignerLink();
	CVornicDesignerLink(const CVornicDesignerLink& other);
	~CVornicDesignerLink() override;
};

class CVornicDesignerRect : public CVornicDesignerColoredComponent
{
public:
	CVornicDesignerRect();
	CVornicDesignerRect(const CVornicDesignerRect& other);
	~CVornicDesignerRect() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	virtual void SetPenWidth(int width) { m_penWidth = width; }
	virtual int GetPenWidth() const { return m_penWidth; }

private:
	int m_penWidth = 1;
};

// A line from its location to its end point; the end point is kept in the size.
class CVornicDesignerLine : public CVornicDesignerRect
{
public:
	CVornicDesignerLine();
	CVornicDesignerLine(const CVornicDesignerLine& other);
	~CVornicDesignerLine() override;

	virtual void SetEndPoint(int x, int y);
	virtual int GetEndX() const { return m_x - m_width; }
	virtual int GetEndY() const { return m_y - m_height; }
};

class CVornicDesignerFormTextBox : public CVornicDesignerRect
{
public:
	CVornicDesignerFormTextBox();
	CVornicDesignerFormTextBox(const CVornicDesignerFormTextBox& other);
	~CVornicDesignerFormTextBox() override;

	virtual void setRectCustomID(CVornicString id) { m_customID = id; }
	virtual CVornicString rectCustomID() const { return m_customID; }

private:
	CVornicString m_customID;
};

class CVornicDesignerImage : public CVornicDesignerColoredComponent
{
public:
	CVornicDesignerImage();
	CVornicDesignerImage(const CVornicDesignerImage& other);
	~CVornicDesignerImage() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	virtual void SetImage(CVornicString image) { m_image = image; }
	virtual CVornicString GetImage() const { return m_image; }
	virtual void SetLink(CVornicString link) { m_link = link; }
	virtual CVornicString GetLink() const { return m_link; }
	virtual bool HasLink() const;
	void SetIsBackgroundImage(bool background) { m_background = background; }
	bool IsBackgroundImage() const { return m_background; }

private:
	CVornicString m_link;
	CVornicString m_image;
	bool m_background = false;
};

class CVornicDesigner3DArea : public CVornicDesignerColoredComponent
{
public:
	CVornicDesigner3DArea();
	CVornicDesigner3DArea(const CVornicDesigner3DArea& other);
	~CVornicDesigner3DArea() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	virtual void setImagePath(CVornicString& path) { m_imagePath = path; }
	virtual CVornicString getImagePath() const { return m_imagePath; }

private:
	CVornicString m_imagePath;
};

} // namespace Vornic

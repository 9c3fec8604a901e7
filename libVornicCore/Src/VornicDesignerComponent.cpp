#include "VornicDesignerComponent.h"

#include "VornicArchiveBase.h"

#include <cstdio>
#include <string>

namespace Vornic
{

namespace
{

bool IsLinkSet(const CVornicString& link)
{
	return !link.IsEmpty() && !(link == CVornicString(L"http://"));
}

bool ReadWriteEnum(CVornicArchiveBase& archive, int& value)
{
	return archive.ReadWrite(value);
}

} // namespace

bool CVornicDesignerComponent::HasPayload(CVornicArchiveBase& archive)
{
	return archive.Version() >= 10234 && archive.OnBegin();
}

CVornicDesignerComponent::CVornicDesignerComponent() = default;
CVornicDesignerComponent::CVornicDesignerComponent(const CVornicDesignerComponent& other)
	: CVornicReferenced(other)
	, m_width(other.m_width)
	, m_height(other.m_height)
	, m_x(other.m_x)
	, m_y(other.m_y)
	, m_z(other.m_z)
	, m_type(other.m_type)
	, m_action(other.m_action)
{
}
CVornicDesignerComponent::~CVornicDesignerComponent() = default;

void CVornicDesignerComponent::SetLocation(int x, int y)
{
	m_x = x;
	m_y = y;
}

void CVornicDesignerComponent::SetSize(int width, int height)
{
	m_width = width;
	m_height = height;
}

bool CVornicDesignerComponent::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (!HasPayload(archive))
		return true;
	int type = m_type;
	if (!archive.ReadWrite(m_width) || !archive.ReadWrite(m_height) || !archive.ReadWrite(m_x) ||
		!archive.ReadWrite(m_y) || !archive.ReadWrite(m_z) || !ReadWriteEnum(archive, type))
		return false;
	m_type = static_cast<ComponentType>(type);
	return archive.ReadWrite(m_action);
}

CVornicDesignerColoredComponent::CVornicDesignerColoredComponent() = default;
CVornicDesignerColoredComponent::CVornicDesignerColoredComponent(const CVornicDesignerColoredComponent& other) = default;
CVornicDesignerColoredComponent::~CVornicDesignerColoredComponent() = default;

void CVornicDesignerColoredComponent::SetLinearShading(int x0, int y0, int x1, int y1, const CVornicColorStops& stops)
{
	m_x0 = x0;
	m_y0 = y0;
	m_x1 = x1;
	m_y1 = y1;
	if (&stops != &m_stops)
		m_stops = stops;
}

bool CVornicDesignerColoredComponent::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (!HasPayload(archive))
		return true;
	if (!CVornicDesignerComponent::ArchiveReadWrite(archive))
		return false;
	int mode = m_shadingMode;
	if (!archive.ReadWrite(m_x0) || !archive.ReadWrite(m_x1) || !archive.ReadWrite(m_y0) || !archive.ReadWrite(m_y1) ||
		!archive.ReadWrite(m_r0) || !archive.ReadWrite(m_r1) || !ReadWriteEnum(archive, mode))
		return false;
	m_shadingMode = static_cast<ShadingType>(mode);
	if (!archive.ReadWrite(m_mainColor) || !archive.ReadWrite(m_penColor))
		return false;
	if (archive.IsReaderArchive())
	{
		CVornicColorStops stops;
		if (!archive.PerformReadWrite(stops))
			return false;
		m_stops = std::move(stops);
		return true;
	}
	return archive.PerformReadWrite(m_stops);
}

CVornicDesignerText::CVornicDesignerText()
{
	m_type = eComponentType_TEXT;
}
CVornicDesignerText::CVornicDesignerText(const CVornicDesignerText& other) = default;
CVornicDesignerText::~CVornicDesignerText() = default;

bool CVornicDesignerText::HasLink() const
{
	return IsLinkSet(m_link);
}

void CVornicDesignerText::SetZValue(int z)
{
	m_z = z;
	std::string html = m_html.ToHTMLUnicode().toStdString();
	const std::string key = "z-index:";
	const size_t start = html.find(key);
	if (start == std::string::npos)
		return;
	const size_t end = html.find(';', start);
	char number[16];
	std::snprintf(number, sizeof number, "%d", z);
	html.replace(start, (end == std::string::npos ? html.size() : end) - start, key + number);
	m_html = CVornicString(html);
}

bool CVornicDesignerText::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (!HasPayload(archive))
		return true;
	return CVornicDesignerColoredComponent::ArchiveReadWrite(archive) && archive.ReadWrite(m_html) &&
		archive.ReadWrite(m_link);
}

CVornicDesignerLabel::CVornicDesignerLabel()
{
	m_type = eComponentType_LABEL;
}
CVornicDesignerLabel::CVornicDesignerLabel(const CVornicDesignerLabel& other) = default;
CVornicDesignerLabel::~CVornicDesignerLabel() = default;

CVornicDesignerLink::CVornicDesignerLink()
{
	m_type = eComponentType_LINK;
}
CVornicDesignerLink::CVornicDesignerLink(const CVornicDesignerLink& other) = default;
CVornicDesignerLink::~CVornicDesignerLink() = default;

CVornicDesignerRect::CVornicDesignerRect()
{
	m_type = eComponentType_RECT;
}
CVornicDesignerRect::CVornicDesignerRect(const CVornicDesignerRect& other) = default;
CVornicDesignerRect::~CVornicDesignerRect() = default;

bool CVornicDesignerRect::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (!HasPayload(archive))
		return true;
	return CVornicDesignerColoredComponent::ArchiveReadWrite(archive) && archive.ReadWrite(m_penWidth);
}

CVornicDesignerLine::CVornicDesignerLine()
{
	m_type = eComponentType_LINE;
}
CVornicDesignerLine::CVornicDesignerLine(const CVornicDesignerLine& other) = default;
CVornicDesignerLine::~CVornicDesignerLine() = default;

void CVornicDesignerLine::SetEndPoint(int x, int y)
{
	m_width = m_x - x;
	m_height = m_y - y;
}

CVornicDesignerFormTextBox::CVornicDesignerFormTextBox()
{
	m_type = eComponentType_FORM_TEXT_BOX;
}
CVornicDesignerFormTextBox::CVornicDesignerFormTextBox(const CVornicDesignerFormTextBox& other) = default;
CVornicDesignerFormTextBox::~CVornicDesignerFormTextBox() = default;

CVornicDesignerImage::CVornicDesignerImage()
{
	m_type = eComponentType_IMAGE;
}
CVornicDesignerImage::CVornicDesignerImage(const CVornicDesignerImage& other) = default;
CVornicDesignerImage::~CVornicDesignerImage() = default;

bool CVornicDesignerImage::HasLink() const
{
	return IsLinkSet(m_link);
}

bool CVornicDesignerImage::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (!HasPayload(archive))
		return true;
	return CVornicDesignerColoredComponent::ArchiveReadWrite(archive) && archive.ReadWrite(m_link) &&
		archive.ReadWrite(m_image) && archive.ReadWrite(m_background);
}

CVornicDesigner3DArea::CVornicDesigner3DArea()
{
	SetType(eComponentType_3D_AREA);
}
CVornicDesigner3DArea::CVornicDesigner3DArea(const CVornicDesigner3DArea& other) = default;
CVornicDesigner3DArea::~CVornicDesigner3DArea() = default;

bool CVornicDesigner3DArea::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (!HasPayload(archive))
		return true;
	return CVornicDesignerColoredComponent::ArchiveReadWrite(archive) && archive.ReadWrite(m_imagePath);
}

} // namespace Vornic

// The program's string table: (id, UTF-8 text), sorted by id, one entry per line. Keep the ids
// ascending and unique (a test checks it); add new entries at their place in the order.
#include "platform/Messages.h"

#include <iterator>

namespace
{
const SResourceString g_aStrings[] = {
    {104, "不能删除与OPC主机相连接着的设备"},
    {114, "mm"},
    {115, "cm"},
    {116, "m"},
    {117, "inch"},
    {118, "feet"},
    {119, "m/分"},
    {380, "秒"},
    {386, "分"},
    {387, "时间"},
    {512, "正在试图改变00-00-00格式以外的位置 (%s)。"},
    {513, "下列原因停止模拟。\n\n"},
    {514, "下列原因发生了错误。\n\n"},
    {11448, "长度"},
    {11449, "高度"},
    {11450, "宽度"},
    {12150, "请将位图的色彩模式设定为 24bit RGB 或者 256色。"},
    {12151, "请将位图的宽度和高度的值设定为2的n次方并且使其小于1024。"},
    {12322, "没有模型文件。"},
};
} // namespace

SResourceStringTable GetResourceStringTable()
{
    return {g_aStrings, std::size(g_aStrings)};
}

// A file one line over its limit, of small functions.
int x = 0;
// Returns the number in its name, as does each function down to Small298. All have the same shape:
// signature, opening brace, return, closing brace and a blank line, so each takes five lines.
int Small0()
{
    return 0;
}

// The length is plain arithmetic, leaving aside comments like this one: 2 lines for the header and
// x, 299 functions of 5 lines (1495) and 4 filler lines make 1501. One line over therefore means a
// limit of 1500, with blank lines and comments counted.
int Small1()
{
    return 1;
}

int Small2()
{
    return 2;
}

int Small3()
{
    return 3;
}

int Small4()
{
    return 4;
}

int Small5()
{
    return 5;
}

int Small6()
{
    return 6;
}

int Small7()
{
    return 7;
}

int Small8()
{
    return 8;
}

int Small9()
{
    return 9;
}

int Small10()
{
    return 10;
}

int Small11()
{
    return 11;
}

int Small12()
{
    return 12;
}

int Small13()
{
    return 13;
}

int Small14()
{
    return 14;
}

int Small15()
{
    return 15;
}

int Small16()
{
    return 16;
}

int Small17()
{
    return 17;
}

int Small18()
{
    return 18;
}

int Small19()
{
    return 19;
}

int Small20()
{
    return 20;
}

int Small21()
{
    return 21;
}

int Small22()
{
    return 22;
}

int Small23()
{
    return 23;
}

int Small24()
{
    return 24;
}

int Small25()
{
    return 25;
}

int Small26()
{
    return 26;
}

int Small27()
{
    return 27;
}

int Small28()
{
    return 28;
}

int Small29()
{
    return 29;
}

int Small30()
{
    return 30;
}

int Small31()
{
    return 31;
}

int Small32()
{
    return 32;
}

int Small33()
{
    return 33;
}

int Small34()
{
    return 34;
}

int Small35()
{
    return 35;
}

int Small36()
{
    return 36;
}

int Small37()
{
    return 37;
}

int Small38()
{
    return 38;
}

int Small39()
{
    return 39;
}

int Small40()
{
    return 40;
}

int Small41()
{
    return 41;
}

int Small42()
{
    return 42;
}

int Small43()
{
    return 43;
}

int Small44()
{
    return 44;
}

int Small45()
{
    return 45;
}

int Small46()
{
    return 46;
}

int Small47()
{
    return 47;
}

int Small48()
{
    return 48;
}

int Small49()
{
    return 49;
}

int Small50()
{
    return 50;
}

int Small51()
{
    return 51;
}

int Small52()
{
    return 52;
}

int Small53()
{
    return 53;
}

int Small54()
{
    return 54;
}

int Small55()
{
    return 55;
}

int Small56()
{
    return 56;
}

int Small57()
{
    return 57;
}

int Small58()
{
    return 58;
}

int Small59()
{
    return 59;
}

int Small60()
{
    return 60;
}

int Small61()
{
    return 61;
}

int Small62()
{
    return 62;
}

int Small63()
{
    return 63;
}

int Small64()
{
    return 64;
}

int Small65()
{
    return 65;
}

int Small66()
{
    return 66;
}

int Small67()
{
    return 67;
}

int Small68()
{
    return 68;
}

int Small69()
{
    return 69;
}

int Small70()
{
    return 70;
}

int Small71()
{
    return 71;
}

int Small72()
{
    return 72;
}

int Small73()
{
    return 73;
}

int Small74()
{
    return 74;
}

int Small75()
{
    return 75;
}

int Small76()
{
    return 76;
}

int Small77()
{
    return 77;
}

int Small78()
{
    return 78;
}

int Small79()
{
    return 79;
}

int Small80()
{
    return 80;
}

int Small81()
{
    return 81;
}

int Small82()
{
    return 82;
}

int Small83()
{
    return 83;
}

int Small84()
{
    return 84;
}

int Small85()
{
    return 85;
}

int Small86()
{
    return 86;
}

int Small87()
{
    return 87;
}

int Small88()
{
    return 88;
}

int Small89()
{
    return 89;
}

int Small90()
{
    return 90;
}

int Small91()
{
    return 91;
}

int Small92()
{
    return 92;
}

int Small93()
{
    return 93;
}

int Small94()
{
    return 94;
}

int Small95()
{
    return 95;
}

int Small96()
{
    return 96;
}

int Small97()
{
    return 97;
}

int Small98()
{
    return 98;
}

int Small99()
{
    return 99;
}

int Small100()
{
    return 100;
}

// These functions have external linkage, so a name used twice here is a redefinition error. A new
// function needs the next free number, not a copied one.
int Small101()
{
    return 101;
}

int Small102()
{
    return 102;
}

int Small103()
{
    return 103;
}

int Small104()
{
    return 104;
}

int Small105()
{
    return 105;
}

int Small106()
{
    return 106;
}

int Small107()
{
    return 107;
}

int Small108()
{
    return 108;
}

int Small109()
{
    return 109;
}

int Small110()
{
    return 110;
}

int Small111()
{
    return 111;
}

int Small112()
{
    return 112;
}

int Small113()
{
    return 113;
}

int Small114()
{
    return 114;
}

int Small115()
{
    return 115;
}

int Small116()
{
    return 116;
}

int Small117()
{
    return 117;
}

int Small118()
{
    return 118;
}

int Small119()
{
    return 119;
}

int Small120()
{
    return 120;
}

int Small121()
{
    return 121;
}

int Small122()
{
    return 122;
}

int Small123()
{
    return 123;
}

int Small124()
{
    return 124;
}

int Small125()
{
    return 125;
}

int Small126()
{
    return 126;
}

int Small127()
{
    return 127;
}

int Small128()
{
    return 128;
}

int Small129()
{
    return 129;
}

int Small130()
{
    return 130;
}

int Small131()
{
    return 131;
}

int Small132()
{
    return 132;
}

int Small133()
{
    return 133;
}

int Small134()
{
    return 134;
}

int Small135()
{
    return 135;
}

int Small136()
{
    return 136;
}

int Small137()
{
    return 137;
}

int Small138()
{
    return 138;
}

int Small139()
{
    return 139;
}

int Small140()
{
    return 140;
}

int Small141()
{
    return 141;
}

int Small142()
{
    return 142;
}

int Small143()
{
    return 143;
}

int Small144()
{
    return 144;
}

int Small145()
{
    return 145;
}

int Small146()
{
    return 146;
}

int Small147()
{
    return 147;
}

int Small148()
{
    return 148;
}

int Small149()
{
    return 149;
}

// The length comes from the number of functions and not from a long body: each body is one return
// statement, so a check of function length has nothing to find here while a check of file length
// does.
int Small150()
{
    return 150;
}

int Small151()
{
    return 151;
}

int Small152()
{
    return 152;
}

int Small153()
{
    return 153;
}

int Small154()
{
    return 154;
}

int Small155()
{
    return 155;
}

int Small156()
{
    return 156;
}

int Small157()
{
    return 157;
}

int Small158()
{
    return 158;
}

int Small159()
{
    return 159;
}

int Small160()
{
    return 160;
}

int Small161()
{
    return 161;
}

int Small162()
{
    return 162;
}

int Small163()
{
    return 163;
}

int Small164()
{
    return 164;
}

int Small165()
{
    return 165;
}

int Small166()
{
    return 166;
}

int Small167()
{
    return 167;
}

int Small168()
{
    return 168;
}

int Small169()
{
    return 169;
}

int Small170()
{
    return 170;
}

int Small171()
{
    return 171;
}

int Small172()
{
    return 172;
}

int Small173()
{
    return 173;
}

int Small174()
{
    return 174;
}

int Small175()
{
    return 175;
}

int Small176()
{
    return 176;
}

int Small177()
{
    return 177;
}

int Small178()
{
    return 178;
}

int Small179()
{
    return 179;
}

int Small180()
{
    return 180;
}

int Small181()
{
    return 181;
}

int Small182()
{
    return 182;
}

int Small183()
{
    return 183;
}

int Small184()
{
    return 184;
}

int Small185()
{
    return 185;
}

int Small186()
{
    return 186;
}

int Small187()
{
    return 187;
}

int Small188()
{
    return 188;
}

int Small189()
{
    return 189;
}

int Small190()
{
    return 190;
}

int Small191()
{
    return 191;
}

int Small192()
{
    return 192;
}

int Small193()
{
    return 193;
}

int Small194()
{
    return 194;
}

int Small195()
{
    return 195;
}

int Small196()
{
    return 196;
}

int Small197()
{
    return 197;
}

int Small198()
{
    return 198;
}

int Small199()
{
    return 199;
}

// Taking out one function shortens the file by five lines, from 1501 to 1496, which puts it under
// the limit. Five more filler lines would be needed to keep the total.
int Small200()
{
    return 200;
}

int Small201()
{
    return 201;
}

int Small202()
{
    return 202;
}

int Small203()
{
    return 203;
}

int Small204()
{
    return 204;
}

int Small205()
{
    return 205;
}

int Small206()
{
    return 206;
}

int Small207()
{
    return 207;
}

int Small208()
{
    return 208;
}

int Small209()
{
    return 209;
}

int Small210()
{
    return 210;
}

int Small211()
{
    return 211;
}

int Small212()
{
    return 212;
}

int Small213()
{
    return 213;
}

int Small214()
{
    return 214;
}

int Small215()
{
    return 215;
}

int Small216()
{
    return 216;
}

int Small217()
{
    return 217;
}

int Small218()
{
    return 218;
}

int Small219()
{
    return 219;
}

int Small220()
{
    return 220;
}

int Small221()
{
    return 221;
}

int Small222()
{
    return 222;
}

int Small223()
{
    return 223;
}

int Small224()
{
    return 224;
}

int Small225()
{
    return 225;
}

int Small226()
{
    return 226;
}

int Small227()
{
    return 227;
}

int Small228()
{
    return 228;
}

int Small229()
{
    return 229;
}

int Small230()
{
    return 230;
}

int Small231()
{
    return 231;
}

int Small232()
{
    return 232;
}

int Small233()
{
    return 233;
}

int Small234()
{
    return 234;
}

int Small235()
{
    return 235;
}

int Small236()
{
    return 236;
}

int Small237()
{
    return 237;
}

int Small238()
{
    return 238;
}

int Small239()
{
    return 239;
}

int Small240()
{
    return 240;
}

int Small241()
{
    return 241;
}

int Small242()
{
    return 242;
}

int Small243()
{
    return 243;
}

int Small244()
{
    return 244;
}

int Small245()
{
    return 245;
}

int Small246()
{
    return 246;
}

int Small247()
{
    return 247;
}

int Small248()
{
    return 248;
}

int Small249()
{
    return 249;
}

// The numbering has no gaps, so the count of functions up to and including this one is its number
// plus one, 251.
int Small250()
{
    return 250;
}

int Small251()
{
    return 251;
}

int Small252()
{
    return 252;
}

int Small253()
{
    return 253;
}

int Small254()
{
    return 254;
}

int Small255()
{
    return 255;
}

int Small256()
{
    return 256;
}

int Small257()
{
    return 257;
}

int Small258()
{
    return 258;
}

int Small259()
{
    return 259;
}

int Small260()
{
    return 260;
}

int Small261()
{
    return 261;
}

int Small262()
{
    return 262;
}

int Small263()
{
    return 263;
}

int Small264()
{
    return 264;
}

int Small265()
{
    return 265;
}

int Small266()
{
    return 266;
}

int Small267()
{
    return 267;
}

int Small268()
{
    return 268;
}

int Small269()
{
    return 269;
}

int Small270()
{
    return 270;
}

int Small271()
{
    return 271;
}

int Small272()
{
    return 272;
}

int Small273()
{
    return 273;
}

int Small274()
{
    return 274;
}

int Small275()
{
    return 275;
}

int Small276()
{
    return 276;
}

int Small277()
{
    return 277;
}

int Small278()
{
    return 278;
}

int Small279()
{
    return 279;
}

int Small280()
{
    return 280;
}

int Small281()
{
    return 281;
}

int Small282()
{
    return 282;
}

int Small283()
{
    return 283;
}

int Small284()
{
    return 284;
}

int Small285()
{
    return 285;
}

int Small286()
{
    return 286;
}

int Small287()
{
    return 287;
}

int Small288()
{
    return 288;
}

int Small289()
{
    return 289;
}

int Small290()
{
    return 290;
}

int Small291()
{
    return 291;
}

int Small292()
{
    return 292;
}

int Small293()
{
    return 293;
}

int Small294()
{
    return 294;
}

int Small295()
{
    return 295;
}

int Small296()
{
    return 296;
}

int Small297()
{
    return 297;
}

int Small298()
{
    return 298;
}

// filler
// filler
// filler
// filler

unit Haupt;

interface

const
  Gruss = 'Grüß Gott';

implementation

end.
